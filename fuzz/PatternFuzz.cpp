// ORBIT pattern text: any bytes give at most sixteen well-formed planets, and the pattern's own
// text reads back to the same words.

#include "FuzzProcessor.h"

#include "orbit/OrbitPattern.h"

using vorn::poly::OrbitPattern;

namespace
{
// Every bit a planet word may use: the active bit, two bits from bit 24, six bits from bit 8 and
// four bits from bit 0.
constexpr std::uint32_t planetBits = OrbitPattern::activeBit | (3u << 24) | (63u << 8) | 15u;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using vorn::fuzz::require;

    OrbitPattern pattern;
    // bytesToText turns any byte sequence into a string, so every input reaches the parser.
    pattern.fromString (vorn::fuzz::bytesToText (data, size));

    bool emptySeen = false;
    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
    {
        const auto word = pattern.getWord (slot);
        require ((word & ~planetBits) == 0, "a word holds only the planet fields");
        require (word == 0 || OrbitPattern::isActive (word), "a slot is a planet or empty");
        // Once an empty slot has been seen, no later slot may hold a planet.
        require (! (emptySeen && OrbitPattern::isActive (word)), "planets fill slots from the first");
        emptySeen = emptySeen || word == 0;
    }

    const auto text = pattern.toString();
    OrbitPattern again;
    again.fromString (text);
    for (int slot = 0; slot < OrbitPattern::numSlots; ++slot)
        require (again.getWord (slot) == pattern.getWord (slot), "the pattern's text reads back to the same words");
    // Reading the text and writing it out again must give exactly the same text.
    require (again.toString() == text, "the text is stable");
    return 0;
}
