/*
 * Tests the text form, bit packing, editing and random generation of ORBIT patterns. A pattern has
 * sixteen slots, each a 32-bit word holding ring, phase and degree plus an active bit, and its
 * text form lists the active slots as "ring,phase,degree" pieces joined by ";". The parsing tests
 * preload a pattern so that fromString and loadPattern must replace it and not merge with it. The
 * random tests check that OrbitRandom gives the same draws as erand48 and juce::Random from one
 * seed, and that random patterns follow those draws in a fixed order.
 */
#include "orbit/OrbitSequencer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

using namespace vorn::poly;

TEST (OrbitPattern, BuiltInPatternsAsText)
{
    struct Case
    {
        int index;
        const char* text;
    };

    const char* pattern2 = "0,0,7;0,32,9;1,8,4;1,40,5;2,16,2;2,48,3;3,24,0";
    // Indices 7 and -1 read back as pattern 2, so any index outside the built-ins is expected to
    // give that pattern.
    for (const auto c : { Case { 0, "2,0,0;2,16,2;2,32,4;2,48,2;0,16,4;0,48,6;3,0,0" },
                          Case { 1, "1,0,0;1,21,2;1,43,4;2,0,7;2,32,6;3,0,0" },
                          Case { 2, pattern2 }, Case { 7, pattern2 }, Case { -1, pattern2 } })
    {
        SCOPED_TRACE (c.index);
        OrbitSequencer orbit;
        // Nine planets fill more slots than any built-in, so a loadPattern that only overwrote its
        // own planets would leave the extra ones in the text read back.
        orbit.fromString ("1,1,1;1,1,1;1,1,1;1,1,1;1,1,1;1,1,1;1,1,1;1,1,1;1,1,1"); // longer than any built-in
        orbit.loadPattern (c.index);
        EXPECT_EQ (orbit.toString(), c.text);
    }
}

TEST (OrbitPattern, ReadsTextPieceByPiece)
{
    struct Case
    {
        const char* text;
        const char* readBack;
    };

    juce::StringArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.add ("1," + juce::String (i) + ",2");
    const auto twentyText = twenty.joinIntoString (";");
    // Dropping the last four keeps entries 0 to 15, which is all sixteen slots can hold when the
    // twenty-planet text is read.
    twenty.removeRange (16, 4);
    const auto firstSixteen = twenty.joinIntoString (";");

    for (const auto c : {
             Case { "9,99,40", "3,63,15" },                 // clamped to the fields' ranges
             Case { "1,2", "" },                            // two fields: no planet
             Case { "1,2,3,4", "" },                        // four fields: no planet
             Case { ";;1,2,3", "1,2,3" },                   // empty pieces take no slot
             Case { "", "" },
             Case { " 1,\t2x,abc", "1,2,0" },               // blanks skipped, digits up to a non-digit, none is 0
             Case { "-1,5,5", "0,5,5" },                    // a sign is not a digit
             Case { "99999999999999999999,0,0", "3,0,0" }, // long digit runs saturate
             Case { "1,2,3;junk;;2,3,4;", "1,2,3;2,3,4" },
             Case { twentyText.toRawUTF8(), firstSixteen.toRawUTF8() },
         })
    {
        SCOPED_TRACE (c.text);
        OrbitSequencer orbit; // holds pattern 0 until the text replaces it
        // Starting from pattern 0 shows that a text with no valid planet, such as "1,2", leaves
        // nothing behind.
        orbit.loadPattern (0);
        orbit.fromString (c.text);
        EXPECT_EQ (orbit.toString(), c.readBack);
        // The expected count is the number of ";" pieces in the expected text, or zero when that
        // text is empty.
        EXPECT_EQ (orbit.pattern.countPlanets(), c.readBack[0] == 0 ? 0 : juce::StringArray::fromTokens (c.readBack, ";", "").size());
        if (c.readBack[0] != 0)
        {
            EXPECT_TRUE (OrbitPattern::isActive (orbit.pattern.getWord (0))) << "the first planet read goes to slot 0";
        }
    }
}

TEST (OrbitPattern, WordLayoutAndSlotPacking)
{
    // Worked from these words: bit 31 is the active bit, ring sits in the top byte below it, phase
    // in bits 8 to 15 and degree in bits 0 to 7, so { 3, 63, 15 } gives 0x80 | 3, 0x00, 0x3F,
    // 0x0F.
    EXPECT_EQ (OrbitPattern::pack ({ 3, 63, 15 }), 0x83003F0Fu);
    EXPECT_EQ (OrbitPattern::pack ({ 1, 2, 3 }), 0x81000203u);
    EXPECT_EQ (OrbitPattern::unpack (0x82001005u), (OrbitPlanet { 2, 16, 5 }));

    OrbitPattern pattern;
    pattern.setWord (3, OrbitPattern::pack ({ 1, 8, 4 }));
    pattern.setWord (9, OrbitPattern::pack ({ 3, 40, 11 }));
    pattern.setWord (12, OrbitPattern::pack ({ 0, 1, 1 }) & ~OrbitPattern::activeBit); // an empty slot, whatever it holds
    EXPECT_EQ (pattern.toString(), "1,8,4;3,40,11");

    OrbitPattern readBack;
    readBack.fromString (pattern.toString());
    // Reading text packs planets from slot 0, so the planets from slots 3 and 9 come back in slots
    // 0 and 1.
    EXPECT_EQ (readBack.getWord (0), pattern.getWord (3));
    EXPECT_EQ (readBack.getWord (1), pattern.getWord (9));
    for (int slot = 2; slot < OrbitPattern::numSlots; ++slot)
        EXPECT_EQ (readBack.getWord (slot), 0u) << "slot " << slot;
}

TEST (OrbitPattern, EditorEditsWholeWords)
{
    OrbitPattern pattern;
    pattern.loadPattern (1); // six planets in slots 0 .. 5
    pattern.removePlanet (2);
    EXPECT_FALSE (OrbitPattern::isActive (pattern.getWord (2)));
    EXPECT_EQ (pattern.toString(), "1,0,0;1,21,2;2,0,7;2,32,6;3,0,0");

    // removePlanet left slot 2 empty, and addPlanet returns the slot it used.
    EXPECT_EQ (pattern.addPlanet ({ 0, 5, 6 }), 2) << "a new planet takes the first empty slot";
    // Only ring and phase move; the degree 6 given to addPlanet stays.
    pattern.movePlanet (2, 3, 60);
    EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (2)), (OrbitPlanet { 3, 60, 6 }));

    pattern.nextNote (3); // degree 7 -> 8
    EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (3)).degree, 8);
    // Degrees above 11 wrap as well: 12 goes to 1 and 15 to 4.
    for (const auto& [from, to] : { std::pair { 11, 0 }, std::pair { 12, 1 }, std::pair { 15, 4 } })
    {
        pattern.setWord (3, OrbitPattern::pack ({ 2, 5, from }));
        pattern.nextNote (3);
        EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (3)), (OrbitPlanet { 2, 5, to })) << "the next note of " << from << " is (d + 1) mod 12";
    }

    // Six planets are in place here, so ten more fill all sixteen slots.
    for (int i = 0; i < 10; ++i)
        pattern.addPlanet ({ 1, 1, 1 });
    EXPECT_EQ (pattern.countPlanets(), 16);
    EXPECT_EQ (pattern.addPlanet ({ 1, 1, 1 }), -1) << "nothing is added when all 16 slots are used";

    pattern.clear();
    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        EXPECT_EQ (pattern.getWord (slot), 0u);
}

TEST (OrbitRandom, MatchesDrand48AndJuceRandom)
{
    // Seeds 0 and the largest 48-bit value cover both ends of the generator's state.
    for (const std::uint64_t seed : { 0ull, 2839ull, 123456789ull, 0xFFFFFFFFFFFFull })
    {
        SCOPED_TRACE (seed);
        OrbitRandom ours (seed), ints (seed);
        juce::Random juceRandom ((juce::int64) seed);
        // erand48 takes its 48-bit state as three 16-bit words, lowest first, split here from the
        // seed.
        unsigned short xsubi[3] { (unsigned short) (seed & 0xFFFF), (unsigned short) ((seed >> 16) & 0xFFFF),
                                  (unsigned short) ((seed >> 32) & 0xFFFF) };

        for (int i = 0; i < 100; ++i)
        {
            // drand48's state is the 48-bit fraction; our draw is its top 32 bits.
            const double expected = std::min (std::floor (erand48 (xsubi) * 0x1p32) * 0x1p-32, 0.9999999);
            ASSERT_EQ (ours.nextUnit(), expected) << "draw " << i;
            // A second generator from the same seed is checked against juce::Random, so integer
            // draws are compared on their own sequence.
            ASSERT_EQ (ints.nextInt (13), juceRandom.nextInt (13)) << "draw " << i;
        }
    }
}

TEST (OrbitPattern, RandomPatternsDrawFiveToSevenPlanetsOnTheSixteenthGrid)
{
    std::set<int> counts;
    for (std::uint64_t i = 1; i < 200; ++i)
    {
        // Small seeds give small first draws; spread them over the 48 bits as a clock would.
        const std::uint64_t seed = (i * 0x9E3779B97F4A7C15ull) >> 16;
        OrbitRandom random (seed);
        OrbitPattern pattern;
        pattern.loadPattern (0);
        pattern.loadRandomPattern (random);

        const int count = pattern.countPlanets();
        counts.insert (count);
        for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        {
            const auto word = pattern.getWord (slot);
            // With count planets, exactly slots 0 to count - 1 are active.
            ASSERT_EQ (OrbitPattern::isActive (word), slot < count) << "planets are packed from slot 0";
            const auto planet = OrbitPattern::unpack (word);
            EXPECT_EQ (planet.phase % 4, 0);
            EXPECT_LT (planet.degree, 8);
        }

        // The same draws through the framework's generator give the same planets.
        juce::Random check ((juce::int64) seed);
        // The count comes first, 5 plus a draw below 3, then for each planet a ring, a phase step
        // of 4 from 16 positions, and a degree below 8.
        ASSERT_EQ (count, 5 + check.nextInt (3));
        for (int slot = 0; slot < count; ++slot)
        {
            const int ring = check.nextInt (4);
            const int phase = 4 * check.nextInt (16);
            const int degree = check.nextInt (8);
            EXPECT_EQ (OrbitPattern::unpack (pattern.getWord (slot)), (OrbitPlanet { ring, phase, degree }));
        }
    }
    // Over 199 seeds every count from 5 to 7 must turn up.
    EXPECT_EQ (counts, (std::set<int> { 5, 6, 7 }));
}
