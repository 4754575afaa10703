/*
 * Tests the part-based patch randomizer: a table of parts, each listing the parameter indices it
 * may roll, and randomizeParts, which takes a start sound, ticked part keys, an amount, a
 * juce::Random and a name it overwrites. A fixture rolls 20000 patches once from the defaults with
 * every part ticked at amount 1, and several tests check their statistics against the tables
 * continuousDraws and discreteDraws. Other tests copy a Random before a call so the same draws
 * replay at amount 1 and at a smaller amount, which shows how the amount blends the start toward
 * the drawn patch.
 */
#include "patch/RandomParts.h"
#include "patch/Randomizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace vorn::poly;

namespace
{
// Keys in the same order as the table, so names built from it read "OSC + SUB + ... + SPACE".
const juce::StringArray allParts { "OSC", "SUB", "FILTER", "ENV", "LFO", "MOD", "PAD", "FX", "ECHO", "SPACE" };

float at (const ParamValues& v, int param) { return v[(size_t) param]; }

// Assumes the eight mod slots are contiguous indices from mod1_src to mod8_amt, three per slot.
bool isModParam (int param) { return param >= pid::mod1_src && param <= pid::mod8_amt; }

// The two OSC A settings the randomizer forces so the sound stays audible; no part may list them.
bool isSafetyParam (int param) { return param == pid::osc_a_on || param == pid::osc_a_level; }

// An unknown key gives an empty set, as does "MOD", which lists no parameters.
std::set<int> paramsOf (const juce::String& key)
{
    for (const auto& part : getRandomParts())
        if (part.key == key)
            return { part.params.begin(), part.params.end() };
    return {};
}

// Since the first test proves no parameter sits in two parts, this union holds each rolled
// parameter once.
std::set<int> paramsOfAllParts()
{
    std::set<int> all;
    for (const auto& part : getRandomParts())
        all.insert (part.params.begin(), part.params.end());
    return all;
}

/** A sound with every parameter somewhere inside its range, whole where it must be. */
ParamValues scatteredSound (juce::Random& random)
{
    // Value-initialised, so every slot is zero before the loop fills it.
    ParamValues v {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        // Floats are uniform over [min, max]; other types take a whole value, and the +1 makes max
        // reachable, e.g. min -1, max 1 gives nextInt (3) and so -1, 0 or 1.
        v[(size_t) i] = spec.type == ParamType::Float
                            ? spec.min + (spec.max - spec.min) * random.nextFloat()
                            : spec.min + (float) random.nextInt ((int) (spec.max - spec.min) + 1);
    }
    // OSC A on at 0.8 is above the 0.4 level floor seen in OscAIsAlwaysLeftOnAndAudible, so the
    // safety rule leaves these two alone and comparisons with the start are not disturbed.
    v[(size_t) pid::osc_a_on] = 1.0f;
    v[(size_t) pid::osc_a_level] = 0.8f;
    return v;
}

// Position of a value on its control's travel, 0 to 1, via the spec's normalisation.
float travelOf (int param, float value) { return toNormalised (getParamSpec (param), value); }

// Five binomial standard errors plus 0.002; e.g. p = 0.5, n = 20000 gives 5 * 0.003536 + 0.002 =
// 0.0197, and p = 0 still allows 0.002.
double probabilityTolerance (double p, int n) { return 5.0 * std::sqrt (p * (1.0 - p) / n) + 0.002; }

// ---- the drawn patch: every part ticked at amount 1 lands on it ----------------------------

struct ContinuousDraw
{
    // Every parameter listed here is expected to follow the same distribution.
    std::vector<int> params;
    bool onTravel;     // measured as a position on the control's travel
    double zeroChance; // share of rolls gated to exactly 0
    double lo, hi, mean; // of the draws that were not gated off
};

// Whole-valued draws: each value that may appear with its chance; the chances must sum to 1.
struct DiscreteDraw
{
    std::vector<int> params;
    std::map<int, double> probabilities;
};

// Repeated values add up, so { 0, 0, 0, 7, -5, 12, 5 } gives 0 three sevenths and each other value
// one seventh.
std::map<int, double> evenly (std::initializer_list<int> values, double total = 1.0)
{
    std::map<int, double> m;
    for (const int v : values)
        m[v] += total / (double) values.size();
    return m;
}

// Inclusive at both ends: evenlyFrom (1, 10, 0.4) gives each of the ten values 0.04.
std::map<int, double> evenlyFrom (int first, int last, double total = 1.0)
{
    std::map<int, double> m;
    for (int v = first; v <= last; ++v)
        m[v] = total / (double) (last - first + 1);
    return m;
}

// Value 0 gets 1 - chance and the ten listed values share chance, e.g. 0.5 gives each 0.05.
std::map<int, double> offOrColour (double chance)
{
    auto m = evenly ({ 1, 2, 3, 4, 5, 6, 7, 9, 11, 14 }, chance);
    m[0] = 1.0 - chance;
    return m;
}

// Adds to any existing share: plus (plus (evenlyFrom (0, 4, 0.3), 0, 0.35), 1, 0.35) gives 0 and 1
// each 0.41 and 2 to 4 each 0.06, summing to 1.
std::map<int, double> plus (std::map<int, double> a, int value, double p)
{
    a[value] += p;
    return a;
}

const std::map<int, double> coin { { 0, 0.5 }, { 1, 0.5 } };

// Rows read { params, onTravel, zeroChance, lo, hi, mean }. A midpoint mean fits a uniform draw; a
// mean of lo + span / 3, e.g. 0 to 0.55 with 0.55 / 3, fits lo + span * u squared, since the mean
// of u squared is 1/3.
const std::vector<ContinuousDraw> continuousDraws {
    { { pid::osc_a_shape, pid::osc_b_shape, pid::noise_color }, false, 0.0, 0.0, 1.0, 0.5 },
    { { pid::osc_a_pw, pid::osc_b_pw }, false, 0.0, 0.15, 0.85, 0.5 },
    { { pid::osc_a_detune, pid::osc_b_detune }, false, 0.0, 0.1, 0.6, 0.35 },
    { { pid::osc_a_super_mix, pid::osc_b_super_mix }, false, 0.0, 0.3, 0.8, 0.55 },
    { { pid::osc_b_fine }, false, 0.0, -12.0, 12.0, 0.0 },
    { { pid::osc_b_level }, false, 0.0, 0.3, 0.8, 0.55 },
    { { pid::osc_b_fm, pid::fm_b_a }, false, 0.75, 0.0, 0.5, 0.5 / 3.0 },
    { { pid::fm_feedback_a, pid::fm_feedback_b }, false, 0.0, 0.0, 0.3, 0.1 },
    { { pid::sub_level }, false, 0.6, 0.2, 0.6, 0.4 },
    { { pid::noise_level }, false, 0.7, 0.0, 0.3, 0.1 },
    { { pid::drift }, false, 0.0, 0.0, 0.6, 0.2 },
    { { pid::filter_cutoff, pid::filter_b_cutoff }, true, 0.0, 0.35, 0.95, 0.65 },
    { { pid::filter_reso, pid::filter_b_reso }, false, 0.0, 0.0, 0.7, 0.7 / 3.0 },
    { { pid::filter_drive, pid::filter_b_drive }, false, 0.0, 0.0, 0.6, 0.2 },
    { { pid::filter_key, pid::filter_b_key }, false, 0.0, 0.2, 0.8, 0.5 },
    { { pid::filter_env, pid::filter_b_env }, false, 0.0, -0.4, 0.8, 0.2 },
    { { pid::filter_vel, pid::filter_b_vel }, false, 0.0, 0.1, 0.6, 0.35 },
    { { pid::env1_attack, pid::env1_b_attack }, true, 0.0, 0.0, 0.55, 0.55 / 3.0 },
    { { pid::env1_decay, pid::env1_b_decay }, true, 0.0, 0.2, 0.8, 0.5 },
    { { pid::env1_sustain, pid::env1_b_sustain }, false, 0.0, 0.3, 1.0, 0.65 },
    { { pid::env1_release, pid::env1_b_release }, true, 0.0, 0.15, 0.75, 0.45 },
    { { pid::env2_attack, pid::env2_b_attack }, true, 0.0, 0.0, 0.7, 0.7 / 3.0 },
    { { pid::env2_decay, pid::env2_b_decay }, true, 0.0, 0.15, 0.85, 0.5 },
    { { pid::env2_sustain, pid::env2_b_sustain }, false, 0.0, 0.0, 0.8, 0.4 },
    { { pid::env2_release, pid::env2_b_release }, true, 0.0, 0.15, 0.8, 0.475 },
    { { pid::lfo1_rate, pid::lfo2_rate }, true, 0.0, 0.15, 0.75, 0.45 },
    { { pid::macro_bloom, pid::macro_evolve, pid::macro_width, pid::macro_grit, pid::macro_air }, false, 0.0, 0.0, 0.8, 0.8 / 3.0 },
    { { pid::macro_tone }, false, 0.0, 0.3, 0.7, 0.5 },
    { { pid::fx1_a, pid::fx1_b, pid::fx2_a, pid::fx2_b, pid::send1_a, pid::send1_b, pid::send2_a, pid::send2_b }, false, 0.0, 0.15, 0.85, 0.5 },
    { { pid::fx1_mix, pid::fx2_mix, pid::send1_return, pid::send2_return }, false, 0.0, 0.3, 0.8, 0.55 },
    { { pid::echo_mix }, false, 0.5, 0.1, 0.4, 0.25 },
    { { pid::echo_feedback }, false, 0.0, 0.2, 0.7, 0.45 },
    { { pid::echo_tone }, false, 0.0, 0.3, 0.8, 0.55 },
    { { pid::echo_wow }, false, 0.0, 0.0, 0.6, 0.2 },
    { { pid::space_mix }, false, 0.0, 0.1, 0.5, 0.3 },
    { { pid::space_size }, false, 0.0, 0.3, 1.0, 0.65 },
    { { pid::space_decay }, true, 0.0, 0.2, 0.75, 0.475 },
    { { pid::space_damp }, false, 0.0, 0.2, 0.7, 0.45 },
    { { pid::space_pre }, false, 0.0, 0.0, 80.0, 80.0 / 3.0 },
};

// Rows read { params, value to chance }; values not listed must never be drawn.
const std::vector<DiscreteDraw> discreteDraws {
    { { pid::osc_a_super, pid::osc_b_super }, { { 0, 0.7 }, { 1, 0.3 } } },
    { { pid::osc_a_oct, pid::osc_b_oct }, { { 0, 0.5 }, { -1, 0.25 }, { 1, 0.25 } } },
    { { pid::osc_a_semi, pid::osc_b_semi }, evenly ({ 0, 0, 0, 7, -5, 12, 5 }) },
    { { pid::osc_b_on }, { { 0, 0.4 }, { 1, 0.6 } } },
    { { pid::osc_b_sync }, { { 0, 0.85 }, { 1, 0.15 } } },
    { { pid::osc_b_ratio }, plus (evenlyFrom (1, 10, 0.4), 0, 0.6) },
    { { pid::sub_oct, pid::sub_shape }, coin },
    { { pid::filter_type, pid::filter_b_type }, plus (plus (evenlyFrom (0, 4, 0.3), 0, 0.35), 1, 0.35) },
    { { pid::env1_curve, pid::env2_curve, pid::env1_b_curve, pid::env2_b_curve }, coin },
    { { pid::lfo1_wave, pid::lfo2_wave }, evenlyFrom (0, 5) },
    { { pid::lfo1_sync, pid::lfo2_sync }, coin },
    { { pid::lfo1_div, pid::lfo2_div }, evenlyFrom (0, 13) },
    { { pid::fx1_type }, offOrColour (0.5) },
    { { pid::fx2_type, pid::send1_type }, offOrColour (0.3) },
    { { pid::send2_type }, offOrColour (0.2) },
    { { pid::echo_type }, plus (evenlyFrom (0, 3, 0.5), 0, 0.5) },
    { { pid::echo_div }, evenlyFrom (0, 13) },
    { { pid::echo_pingpong }, coin },
    { { pid::space_type }, plus (evenlyFrom (0, 5, 0.6), 0, 0.4) },
};

// Rolls are made once per suite in SetUpTestSuite and shared read-only by every TEST_F of this
// fixture.
struct RandomizerDraws : ::testing::Test
{
    // This count also sets every tolerance the shared-roll tests use.
    static constexpr int numRolls = 20000;

    static void SetUpTestSuite()
    {
        // A fixed seed makes the 20000 rolls, and so any failure, repeat exactly.
        juce::Random random (20261212);
        juce::String name;
        const auto start = defaultParamValues();
        // Owned by the suite through this static pointer and freed in TearDownTestSuite; name is
        // overwritten by each call and not checked here.
        rolls = new std::vector<ParamValues>();
        for (int i = 0; i < numRolls; ++i)
            rolls->push_back (randomizeParts (start, allParts, 1.0f, random, name));
    }

    static void TearDownTestSuite()
    {
        delete rolls;
        rolls = nullptr;
    }

    static std::vector<ParamValues>* rolls;
};

std::vector<ParamValues>* RandomizerDraws::rolls = nullptr;
} // namespace

// Checks the table's keys, sizes and descriptions, that no parameter is in two parts, and that
// ORBIT and the safety pair are never listed.
TEST (RandomParts, TableListsTheTenPartsInDockOrder)
{
    const auto& parts = getRandomParts();
    ASSERT_EQ (parts.size(), 10u);

    // Expected parameter count per key in table order, 106 in all; MOD lists none because its
    // slots are checked separately.
    const std::vector<std::pair<const char*, size_t>> expected {
        { "OSC", 23 }, { "SUB", 6 }, { "FILTER", 14 }, { "ENV", 20 }, { "LFO", 8 },
        { "MOD", 0 }, { "PAD", 6 }, { "FX", 16 }, { "ECHO", 7 }, { "SPACE", 6 },
    };

    std::set<int> seen;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        SCOPED_TRACE (parts[i].key.toStdString());
        EXPECT_EQ (parts[i].key, expected[i].first);
        EXPECT_EQ (parts[i].params.size(), expected[i].second);
        EXPECT_TRUE (parts[i].description.isNotEmpty());
        for (const int p : parts[i].params)
        {
            // insert returns false in second when the index was already seen, i.e. it belongs to
            // an earlier part too.
            EXPECT_TRUE (seen.insert (p).second) << getParamSpec (p).id << " is in two parts";
            // Relies on the ORBIT parameters forming one contiguous index range.
            EXPECT_FALSE (p >= pid::orbit_run && p <= pid::orbit_octave) << "ORBIT is never rolled";
            EXPECT_FALSE (isSafetyParam (p));
        }
    }

    EXPECT_EQ (parts[0].description, "OSC: shapes, pulse width, SUPER, octave / semitone, B level, sync, FM");
    EXPECT_EQ (parts[5].description, "MOD MATRIX: sources, destinations, amounts");
    EXPECT_EQ (paramsOf ("FILTER").count (pid::filter_b_vel), 1u);
    EXPECT_EQ (paramsOf ("ENV").count (pid::env2_b_curve), 1u);
    EXPECT_EQ (paramsOf ("FX").count (pid::fx1_target), 0u) << "routing stays put";
}

// Set equality: each rolled parameter has a row, and no row names a parameter no part rolls.
TEST (RandomParts, EveryRolledParameterHasADistributionUnderTest)
{
    std::set<int> covered;
    for (const auto& d : continuousDraws)
        covered.insert (d.params.begin(), d.params.end());
    for (const auto& d : discreteDraws)
        covered.insert (d.params.begin(), d.params.end());

    EXPECT_EQ (covered, paramsOfAllParts());
}

// For each continuous row: the gated share, the range reached at both ends, and the mean of the
// ungated draws.
TEST_F (RandomizerDraws, ContinuousDrawsCoverTheirRangeWithTheirMean)
{
    for (const auto& draw : continuousDraws)
    {
        for (const int param : draw.params)
        {
            SCOPED_TRACE (getParamSpec (param).id.toStdString());

            int zeros = 0;
            std::vector<double> active;
            for (const auto& roll : *rolls)
            {
                const float v = at (roll, param);
                // Only rows with a gate count non-positive values as gated, and a gated value must
                // be exactly 0; rows without a gate keep a drawn 0 as an active value.
                if (draw.zeroChance > 0.0 && ! (v > 0.0f))
                {
                    EXPECT_EQ (v, 0.0f) << "a gated draw is exactly off";
                    ++zeros;
                    continue;
                }
                // onTravel rows give lo and hi as travel positions, so the value is normalised
                // first, e.g. cutoff between 0.35 and 0.95 of its travel.
                active.push_back (draw.onTravel ? (double) travelOf (param, v) : (double) v);
            }

            EXPECT_NEAR ((double) zeros / numRolls, draw.zeroChance, probabilityTolerance (draw.zeroChance, numRolls))
                << "share of rolls gated off";
            ASSERT_FALSE (active.empty());

            const auto [lowest, highest] = std::minmax_element (active.begin(), active.end());
            const double span = draw.hi - draw.lo;
            // A 1e-5 share of the span absorbs float rounding at the ends.
            EXPECT_GE (*lowest, draw.lo - 1.0e-5 * span) << "lowest draw";
            EXPECT_LE (*highest, draw.hi + 1.0e-5 * span) << "highest draw";
            // With thousands of draws both ends should come within 2 % of the span, e.g. 0.012 for
            // a span of 0.6.
            EXPECT_NEAR (*lowest, draw.lo, 0.02 * span) << "the draws reach the bottom of their range";
            EXPECT_NEAR (*highest, draw.hi, 0.02 * span) << "the draws reach the top of their range";

            double sum = 0.0;
            for (const double a : active)
                sum += a;
            // 0.3 of the span bounds the deviation of both u and u squared.
            EXPECT_NEAR (sum / (double) active.size(), draw.mean, 5.0 * 0.3 * span / std::sqrt ((double) active.size()))
                << "mean of the draws";
        }
    }
}

// For each discrete row: the table sums to 1, every draw is whole, no unlisted value appears, and
// each listed value has its share.
TEST_F (RandomizerDraws, DiscreteDrawsHitEachValueWithItsChance)
{
    for (const auto& draw : discreteDraws)
    {
        double total = 0.0;
        for (const auto& [value, p] : draw.probabilities)
            total += p;
        // ASSERT stops the test here, so a bad table never gets compared with counts.
        ASSERT_NEAR (total, 1.0, 1.0e-9) << "expectation table";

        for (const int param : draw.params)
        {
            SCOPED_TRACE (getParamSpec (param).id.toStdString());

            std::map<int, int> counts;
            for (const auto& roll : *rolls)
            {
                const float v = at (roll, param);
                ASSERT_EQ (v, std::round (v)) << "whole value";
                ++counts[(int) v];
            }

            // Any value drawn but missing from the table fails.
            for (const auto& [value, count] : counts)
                EXPECT_EQ (draw.probabilities.count (value), 1u) << "value " << value << " is never drawn";

            // counts[value] adds a zero entry for a listed value never drawn, so it is still
            // compared with its chance.
            for (const auto& [value, p] : draw.probabilities)
                EXPECT_NEAR ((double) counts[value] / numRolls, p, probabilityTolerance (p, numRolls))
                    << "share of value " << value;
        }
    }
}

// Checks slot counts per roll, that empty slots are fully cleared, and the spread of sources,
// destinations, signs and depths.
TEST_F (RandomizerDraws, ModSlotsGetOneToThreeMusicalRoutings)
{
    // MOD was ticked at amount 1: one, two or three attempts, each on a slot drawn from eight.
    std::map<int, int> slotsWritten;
    std::map<int, int> sourceCounts, destCounts;
    int negatives = 0, written = 0;
    double depthSum = 0.0;
    // Start values set so the first depth seen replaces both.
    float lowest = 1.0f, highest = 0.0f;

    for (const auto& roll : *rolls)
    {
        int slots = 0;
        for (int slot = 0; slot < 8; ++slot)
        {
            // Each slot is three consecutive parameters: source, destination, amount; a source not
            // above 0 marks the slot empty, and then the other two must be 0.
            const int first = pid::mod1_src + 3 * slot;
            if (! (at (roll, first) > 0.0f))
            {
                EXPECT_EQ (at (roll, first + 1), 0.0f);
                EXPECT_EQ (at (roll, first + 2), 0.0f);
                continue;
            }
            ++slots;
            ++written;
            ++sourceCounts[(int) at (roll, first)];
            ++destCounts[(int) at (roll, first + 1)];
            // Depth is taken as a magnitude; the sign is counted on its own.
            const float depth = std::abs (at (roll, first + 2));
            negatives += at (roll, first + 2) < 0.0f ? 1 : 0;
            depthSum += depth;
            lowest = std::min (lowest, depth);
            highest = std::max (highest, depth);
        }
        ++slotsWritten[slots];
    }

    // Distinct slots after k uniform hits: P(1) = 1/3 (1 + 1/8 + 1/64), P(3) = 1/3 * 7/8 * 6/8.
    const std::map<int, double> expectedSlots { { 1, (1.0 + 1.0 / 8 + 1.0 / 64) / 3.0 }, { 3, 7.0 / 32.0 } };
    // Every roll makes at least one attempt, so no roll ends with zero slots; P(2), about 0.401,
    // is left implied.
    EXPECT_EQ (slotsWritten[0], 0) << "every roll writes a slot at amount 1";
    EXPECT_EQ (slotsWritten.count (4), 0u);
    for (const auto& [slots, p] : expectedSlots)
        EXPECT_NEAR ((double) slotsWritten[slots] / numRolls, p, probabilityTolerance (p, numRolls))
            << "share of rolls writing " << slots << " slots";

    // Each of six sources should take a sixth of the written slots.
    for (const int source : { 1, 2, 3, 4, 6, 7 })
        EXPECT_NEAR ((double) sourceCounts[source] / written, 1.0 / 6.0, probabilityTolerance (1.0 / 6.0, written))
            << "source " << source;
    // Exactly six keys means no source outside the list appeared; 363 does the same for eight
    // destinations.
    EXPECT_EQ (sourceCounts.size(), 6u);
    for (const int dest : { 11, 4, 5, 6, 15, 12, 7, 9 })
        EXPECT_NEAR ((double) destCounts[dest] / written, 1.0 / 8.0, probabilityTolerance (1.0 / 8.0, written))
            << "destination " << dest;
    EXPECT_EQ (destCounts.size(), 8u);

    // Signs should be even.
    EXPECT_NEAR ((double) negatives / written, 0.5, probabilityTolerance (0.5, written)) << "share of negative amounts";
    // Depth magnitudes lie in [0.1, 0.6) and reach both ends.
    EXPECT_GE (lowest, 0.1f);
    EXPECT_LT (highest, 0.6f);
    EXPECT_NEAR (lowest, 0.1f, 0.01f);
    EXPECT_NEAR (highest, 0.6f, 0.01f);
    // 0.15 bounds the spread of a uniform draw over a span of 0.5, about 0.144, so the tolerance
    // is five standard errors.
    EXPECT_NEAR (depthSum / written, 0.35, 5.0 * 0.15 / std::sqrt ((double) written)) << "mean depth";
}

// Rolls only FILTER from the defaults and checks the cutoff stays within travel 0.35 to 0.95.
TEST (Randomizer, FilterCutoffStaysInTheUpperPartOfItsTravel)
{
    juce::Random random (7);
    juce::String name;
    const auto& cutoff = getParamSpec (pid::filter_cutoff);
    float lowest = 20000.0f, highest = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        const auto v = at (randomizeParts (defaultParamValues(), { "FILTER" }, 1.0f, random, name), pid::filter_cutoff);
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
    }

    // The small factors absorb rounding at the two converted ends.
    EXPECT_GE (lowest, fromNormalised (cutoff, 0.35f) * 0.9999f);
    EXPECT_LE (highest, fromNormalised (cutoff, 0.95f) * 1.0001f);
    // Absolute bounds in the cutoff's own units, independent of the travel mapping.
    EXPECT_GT (lowest, 200.0f) << "never near the bottom of the knob";
    EXPECT_LT (highest, 16500.0f);
}

// Floats must land exactly at amount of the way along their travel toward the amount-1 draw;
// switches and choices either keep the start or take the drawn value, the latter at about that
// amount.
TEST (Randomizer, FloatsMoveTheAmountAlongTheirTravelAndSwitchesJumpWithThatChance)
{
    for (const float amount : { 0.25f, 0.5f, 0.8f })
    {
        SCOPED_TRACE ("amount " + std::to_string (amount));
        juce::Random random (99);
        juce::Random sounds (5);
        juce::String name;
        int differing = 0, jumped = 0;

        for (int roll = 0; roll < 400; ++roll)
        {
            const auto start = scatteredSound (sounds);
            // The copied Random replays the same draws, so patch is the amount-1 result for the
            // draws that moved consumes; the test relies on the draws not depending on the amount.
            auto twin = random;
            const auto patch = randomizeParts (start, allParts, 1.0f, twin, name);
            const auto moved = randomizeParts (start, allParts, amount, random, name);

            for (const int p : paramsOfAllParts())
            {
                const auto& spec = getParamSpec (p);
                if (spec.type == ParamType::Float)
                {
                    const float from = travelOf (p, at (start, p));
                    // Linear blend on travel, e.g. start 0.2, drawn 0.6, amount 0.25 gives 0.3.
                    const float expected = from + amount * (travelOf (p, at (patch, p)) - from);
                    ASSERT_NEAR (travelOf (p, at (moved, p)), expected, 2.0e-5f) << spec.id << " travel position";
                }
                else if (std::abs (at (patch, p) - at (start, p)) > 0.0f)
                {
                    // Only discrete parameters whose drawn value differs from the start can show a
                    // jump.
                    ++differing;
                    if (std::abs (at (moved, p) - at (patch, p)) > 0.0f)
                    {
                        // A result other than the drawn value must be the start value, never a
                        // third one.
                        ASSERT_EQ (at (moved, p), at (start, p)) << spec.id << " is either kept or drawn";
                    }
                    else
                    {
                        ++jumped;
                    }
                }
            }
        }

        // The share of differing discrete parameters that took the drawn value should match the
        // amount.
        EXPECT_NEAR ((double) jumped / differing, amount, probabilityTolerance (amount, differing))
            << "share of switches and choices that took the drawn value";
    }
}

// Same replay trick on raw values: start 0.2 and a draw of 0.8 at amount 0.5 should give 0.5.
TEST (Randomizer, OscShapeMovesExactlyHalfWayAtAmountOneHalf)
{
    juce::Random random (3);
    auto start = defaultParamValues();
    start[(size_t) pid::osc_a_shape] = 0.2f;
    juce::String name;

    for (int i = 0; i < 50; ++i)
    {
        auto twin = random;
        const float drawn = at (randomizeParts (start, { "OSC" }, 1.0f, twin, name), pid::osc_a_shape);
        const float moved = at (randomizeParts (start, { "OSC" }, 0.5f, random, name), pid::osc_a_shape);
        EXPECT_NEAR (moved, 0.5f * (0.2f + drawn), 1.0e-6f);
    }
}

// Out-of-range starts are clamped before blending: the cutoff counts as travel 1, and the
// resonance as 0, so the result is half the drawn value.
TEST (Randomizer, OutOfRangeValuesAreClampedBeforeMoving)
{
    juce::Random random (11);
    auto start = defaultParamValues();
    start[(size_t) pid::filter_cutoff] = 50000.0f;
    start[(size_t) pid::filter_reso] = -3.0f;
    juce::String name;

    auto twin = random;
    const auto patch = randomizeParts (start, { "FILTER" }, 1.0f, twin, name);
    const auto moved = randomizeParts (start, { "FILTER" }, 0.5f, random, name);

    EXPECT_NEAR (travelOf (pid::filter_cutoff, at (moved, pid::filter_cutoff)),
                 0.5f * (1.0f + travelOf (pid::filter_cutoff, at (patch, pid::filter_cutoff))), 1.0e-5f);
    EXPECT_NEAR (at (moved, pid::filter_reso), 0.5f * at (patch, pid::filter_reso), 1.0e-6f);
}

// Each part alone may change only its own parameters, MOD may also change the mod slots, and at
// amount 1 every listed parameter changes at least once over 200 rolls.
TEST (Randomizer, EachPartTouchesOnlyItsOwnParameters)
{
    juce::Random sounds (21);
    for (const auto& part : getRandomParts())
    {
        SCOPED_TRACE (part.key.toStdString());
        // A seed from the key gives each part its own repeatable stream.
        juce::Random random (part.key.hashCode64());
        const auto own = paramsOf (part.key);
        std::set<int> changed;

        for (int roll = 0; roll < 200; ++roll)
        {
            const auto start = scatteredSound (sounds);
            juce::String name;
            const auto result = randomizeParts (start, { part.key }, 1.0f, random, name);
            // With one ticked part the name is just its key.
            EXPECT_EQ (name, part.key);

            for (int p = 0; p < numParams; ++p)
            {
                if (std::abs (at (result, p) - at (start, p)) > 0.0f)
                    changed.insert (p);
                // MOD lists no parameters, so its mod slot writes are allowed here by index range.
                const bool mayChange = own.count (p) > 0 || (part.key == "MOD" && isModParam (p));
                if (! mayChange)
                {
                    ASSERT_EQ (at (result, p), at (start, p)) << getParamSpec (p).id << " changed";
                }
            }
        }

        // At amount 1 a part's parameters do move (a switch may draw its old value now and then).
        for (const int p : own)
            EXPECT_EQ (changed.count (p), 1u) << getParamSpec (p).id << " never moved";
    }
}

// At every amount, including 0, each value stays within its spec, whole types stay whole, and
// ORBIT values equal the start.
TEST (Randomizer, EveryRollStaysInsideTheParameterRangesAndLeavesOrbitAlone)
{
    juce::Random random (1234);
    juce::Random sounds (4321);
    juce::String name;

    for (const float amount : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
    {
        SCOPED_TRACE ("amount " + std::to_string (amount));
        for (int roll = 0; roll < 1000; ++roll)
        {
            const auto start = scatteredSound (sounds);
            const auto result = randomizeParts (start, allParts, amount, random, name);

            for (int p = 0; p < numParams; ++p)
            {
                const auto& spec = getParamSpec (p);
                const float v = at (result, p);
                ASSERT_TRUE (v >= spec.min && v <= spec.max) << spec.id << " = " << v;
                if (spec.type != ParamType::Float)
                {
                    ASSERT_EQ (v, std::round (v)) << spec.id << " is whole";
                }
                if (p >= pid::orbit_run && p <= pid::orbit_octave)
                {
                    ASSERT_EQ (v, at (start, p)) << spec.id << " is an ORBIT setting";
                }
            }
        }
    }
}

// Amounts of 0, below 0 and NaN leave every value unchanged, yet the name still lists all ticked
// parts.
TEST (Randomizer, AmountZeroChangesNothingAndAmountOneIsTheWholePatch)
{
    juce::Random sounds (8);
    const auto start = scatteredSound (sounds);
    juce::String name;

    for (const float amount : { 0.0f, -2.0f, std::nanf ("") })
    {
        juce::Random random (17);
        const auto result = randomizeParts (start, allParts, amount, random, name);
        for (int p = 0; p < numParams; ++p)
            ASSERT_EQ (at (result, p), at (start, p)) << getParamSpec (p).id << " at amount " << amount;
        EXPECT_EQ (name, "OSC + SUB + FILTER + ENV + LFO + MOD + PAD + FX + ECHO + SPACE");
    }

    // Same seed for both, so an amount of 2 must give values equal to those at 1.
    juce::Random one (17), beyond (17);
    const auto atOne = randomizeParts (start, allParts, 1.0f, one, name);
    const auto atTwo = randomizeParts (start, allParts, 2.0f, beyond, name);
    for (int p = 0; p < numParams; ++p)
        ASSERT_EQ (at (atOne, p), at (atTwo, p)) << getParamSpec (p).id << ": amounts above 1 count as 1";
}

TEST (Randomizer, ModAttemptsSucceedWithTheAmount)
{
    // Expected distinct slots: 8 (1 - mean over k = 1..3 of (1 - a/8)^k) for amount a.
    for (const float amount : { 0.5f, 0.0f })
    {
        SCOPED_TRACE ("amount " + std::to_string (amount));
        juce::Random random (55);
        juce::String name;
        const int rolls = 20000;
        double slots = 0.0;
        float deepest = 0.0f;

        for (int i = 0; i < rolls; ++i)
        {
            const auto result = randomizeParts (defaultParamValues(), { "MOD" }, amount, random, name);
            for (int slot = 0; slot < 8; ++slot)
            {
                slots += at (result, pid::mod1_src + 3 * slot) > 0.0f ? 1.0 : 0.0;
                deepest = std::max (deepest, std::abs (at (result, pid::mod1_amt + 3 * slot)));
            }
        }

        // e.g. amount 0.5: (0.9375 + 0.8789 + 0.8240) / 3 = 0.8801, so about 0.96 slots per roll;
        // amount 0 gives a miss of 1 and no slots.
        double miss = 0.0;
        for (int k = 1; k <= 3; ++k)
            miss += std::pow (1.0 - amount / 8.0, k) / 3.0;
        EXPECT_NEAR (slots / rolls, 8.0 * (1.0 - miss), 0.03) << "mean number of slots written";
        // The depth bound is 0.35 at amount 0.5 and 0.1 at amount 0.
        EXPECT_LE (deepest, 0.1f + 0.5f * amount) << "depth shrinks with the amount";
    }
}

// Whatever is ticked, OSC A comes out on and its level is raised to 0.4 when below it, while
// unticked OSC parameters stay as they were.
TEST (Randomizer, OscAIsAlwaysLeftOnAndAudible)
{
    struct Case
    {
        float on, level, expectedLevel;
    };
    // Rows read { on, level, expected level }: off is turned on, 0 and 0.2 rise to 0.4, and 0.4,
    // 0.7 and 1.0 are kept.
    const Case cases[] { { 0.0f, 0.2f, 0.4f }, { 1.0f, 0.0f, 0.4f }, { 0.0f, 0.7f, 0.7f }, { 1.0f, 0.4f, 0.4f }, { 1.0f, 1.0f, 1.0f } };

    // Run with PAD only and with nothing ticked, so the rule applies even when no part is rolled.
    for (const auto& parts : { juce::StringArray { "PAD" }, juce::StringArray() })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (parts.joinIntoString (",").toStdString() + " level " + std::to_string (c.level));
            juce::Random random (2);
            auto start = defaultParamValues();
            start[(size_t) pid::osc_a_on] = c.on;
            start[(size_t) pid::osc_a_level] = c.level;
            // A non-empty start shows the name is replaced, with "" when nothing is ticked.
            juce::String name { "stale" };

            const auto result = randomizeParts (start, parts, 1.0f, random, name);
            EXPECT_EQ (at (result, pid::osc_a_on), 1.0f);
            EXPECT_EQ (at (result, pid::osc_a_level), c.expectedLevel);
            for (const int p : paramsOf ("OSC"))
                EXPECT_EQ (at (result, p), at (start, p)) << getParamSpec (p).id;
            EXPECT_EQ (name, parts.isEmpty() ? "" : "PAD");
        }
    }
}

// Names follow table order, list a repeated key once, and skip unknown or differently cased keys,
// giving "" when none match.
TEST (Randomizer, NameJoinsTheTickedKeysInTableOrder)
{
    const std::vector<std::pair<juce::StringArray, juce::String>> cases {
        { { "MOD", "FILTER", "OSC" }, "OSC + FILTER + MOD" },
        { { "SPACE", "SPACE" }, "SPACE" },
        { { "osc", "VOICE", "ORBIT", "" }, "" },
        { {}, "" },
        { allParts, "OSC + SUB + FILTER + ENV + LFO + MOD + PAD + FX + ECHO + SPACE" },
    };

    for (const auto& [parts, expected] : cases)
    {
        juce::Random random (1);
        juce::String name;
        randomizeParts (defaultParamValues(), parts, 0.5f, random, name);
        EXPECT_EQ (name, expected) << parts.joinIntoString (",");
    }
}
