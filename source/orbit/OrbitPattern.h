#pragma once

#include "orbit/OrbitRandom.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace vorn::poly
{
/** One planet: its ring (0 innermost .. 3), starting angle in 64ths of a lap, and note step. */
struct OrbitPlanet
{
    int ring = 0;
    int phase = 0;
    int degree = 0;

    bool operator== (const OrbitPlanet&) const = default;
};

/** ORBIT's sixteen planet slots, one atomic word each so the editor can change a planet while
    the audio thread reads the pattern. A word holds the active flag in bit 31, the ring in bits
    24-25, the phase in bits 8-13 and the degree in bits 0-3; every other bit is zero. */
class OrbitPattern
{
public:
    static constexpr int numSlots = 16;
    static constexpr std::uint32_t activeBit = 1u << 31;

    /** All sixteen words: what an undo step keeps of a pattern, empty slots included. */
    using Words = std::array<std::uint32_t, numSlots>;

    /** The word of an active planet; fields are clamped to their ranges. */
    static std::uint32_t pack (const OrbitPlanet& planet) noexcept;
    static OrbitPlanet unpack (std::uint32_t word) noexcept;
    static bool isActive (std::uint32_t word) noexcept { return (word & activeBit) != 0; }

    /** The slot's word, read with one atomic load (0 for a slot out of range). */
    std::uint32_t getWord (int slot) const noexcept;

    /** Writes the slot's word with one atomic exchange; slots out of range are ignored. */
    void setWord (int slot, std::uint32_t word) noexcept;

    int countPlanets() const noexcept;

    /** Every slot's word, each read with one atomic load. */
    Words getWords() const noexcept;

    /** Writes every slot's word, one atomic exchange each. */
    void setWords (const Words& newWords) noexcept;

    /** "ring,phase,degree" for each planet in slot order, joined by ";". */
    juce::String toString() const;

    /** Replaces the pattern with the planets the text holds, packed into slots 0, 1, ...;
        malformed pieces are skipped. */
    void fromString (const juce::String& text);

    /** Built-in pattern 0 or 1; any other number gives pattern 2. */
    void loadPattern (int index) noexcept;

    /** 5 to 7 planets on random rings, sixteenth-lap phases and degrees 0-7, drawn with any
        generator whose nextInt (k) gives 0 .. k - 1 (OrbitRandom, juce::Random). */
    template <typename Generator>
    void loadRandomPattern (Generator& random)
    {
        std::array<OrbitPlanet, 7> planets;
        const auto count = (size_t) (5 + random.nextInt (3));

        for (size_t i = 0; i < count; ++i)
        {
            // Three draws per planet, in this order.
            const int ring = random.nextInt (4);
            const int phase = 4 * random.nextInt (16);
            const int degree = random.nextInt (8);
            planets[i] = { ring, phase, degree };
        }

        write ({ planets.data(), count });
    }

    void clear() noexcept;

    /** Puts a planet into the first empty slot; returns the slot, or -1 when all are used. */
    int addPlanet (const OrbitPlanet& planet) noexcept;

    /** Moves the slot's planet to a new ring and phase, keeping its degree. */
    void movePlanet (int slot, int ring, int phase) noexcept;

    /** The slot's degree becomes (degree + 1) mod 12: 11 goes to 0, and 15 (which pattern text
        can hold) to 4. */
    void nextNote (int slot) noexcept;

    /** Empties the slot (its word loses the active bit). */
    void removePlanet (int slot) noexcept;

private:
    /** Clears every slot, then writes the planets into slots 0, 1, ... */
    void write (std::span<const OrbitPlanet> planets) noexcept;

    std::array<std::atomic<std::uint32_t>, numSlots> words {};
};
} // namespace vorn::poly
