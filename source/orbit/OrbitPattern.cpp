/*
 * Packs each planet into one 32-bit word per atomic slot, and turns the pattern into and out of
 * "ring,phase,degree;..." text. Every single-planet edit reads the slot with getWord, rebuilds the
 * word with unpack and pack, and stores it with setWord; the read and the store are two separate
 * steps. Bulk loads go through write, which packs planets into slots 0, 1, ... and zeroes the
 * rest. fromString splits text with readPlanet and readField and keeps at most numSlots
 * well-formed pieces.
 */
#include "orbit/OrbitPattern.h"

#include <algorithm>
#include <string_view>

namespace vorn::poly
{
namespace
{
// Each max value is both a clamp in pack and a bit mask in unpack: ring 2 bits at bit 24, phase 6
// bits at bit 8, degree 4 bits at bit 0.
constexpr int ringShift = 24;
constexpr int phaseShift = 8;
constexpr int maxRing = 3;
constexpr int maxPhase = 63;
constexpr int maxDegree = 15;
constexpr int noteSteps = 12; // a click walks the note step round one octave

// Entries are { ring, phase, degree }; every table has at most seven planets, so each fits in the
// sixteen slots.
constexpr OrbitPlanet pattern0[] { { 2, 0, 0 }, { 2, 16, 2 }, { 2, 32, 4 }, { 2, 48, 2 }, { 0, 16, 4 }, { 0, 48, 6 }, { 3, 0, 0 } };
constexpr OrbitPlanet pattern1[] { { 1, 0, 0 }, { 1, 21, 2 }, { 1, 43, 4 }, { 2, 0, 7 }, { 2, 32, 6 }, { 3, 0, 0 } };
constexpr OrbitPlanet pattern2[] { { 0, 0, 7 }, { 0, 32, 9 }, { 1, 8, 4 }, { 1, 40, 5 }, { 2, 16, 2 }, { 2, 48, 3 }, { 3, 24, 0 } };

/** A decimal field: leading blanks skipped, digits up to the first non-digit, none gives 0. */
int readField (std::string_view field) noexcept
{
    // Example: " 12x" gives 12, "" gives 0, and "-3" gives 0 because the minus sign ends the digit
    // run.
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;

    // Saturates well above every field's range, so long digit runs cannot overflow.
    int value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min (value * 10 + (field[i] - '0'), 1000000);
    return value;
}

/** Splits a piece at ","; true when it has exactly three fields. */
bool readPlanet (std::string_view piece, OrbitPlanet& planet) noexcept
{
    std::array<std::string_view, 3> fields;
    size_t count = 0;

    // The count check runs before a field is stored, so "1,2,3,4" fails on its fourth field; "1,2"
    // and an empty piece end with too few fields and fail below, while "a,b,c" passes as { 0, 0, 0
    // }.
    for (;;)
    {
        const auto comma = piece.find (',');
        if (count == fields.size())
            return false;
        fields[count++] = piece.substr (0, comma);
        if (comma == std::string_view::npos)
            break;
        piece.remove_prefix (comma + 1);
    }

    if (count != fields.size())
        return false;

    planet = { readField (fields[0]), readField (fields[1]), readField (fields[2]) };
    return true;
}
} // namespace

std::uint32_t OrbitPattern::pack (const OrbitPlanet& planet) noexcept
{
    // Example: { 1, 16, 2 } packs to 0x81001002; ring 5 becomes 3 and phase -1 becomes 0.
    return activeBit
         | ((std::uint32_t) std::clamp (planet.ring, 0, maxRing) << ringShift)
         | ((std::uint32_t) std::clamp (planet.phase, 0, maxPhase) << phaseShift)
         | (std::uint32_t) std::clamp (planet.degree, 0, maxDegree);
}

OrbitPlanet OrbitPattern::unpack (std::uint32_t word) noexcept
{
    // The active bit is ignored, so an emptied slot still unpacks to its old fields; callers test
    // isActive first.
    return { (int) ((word >> ringShift) & (std::uint32_t) maxRing),
             (int) ((word >> phaseShift) & (std::uint32_t) maxPhase),
             (int) (word & (std::uint32_t) maxDegree) };
}

std::uint32_t OrbitPattern::getWord (int slot) const noexcept
{
    // The acquire load pairs with the acq_rel exchange in setWord.
    return slot >= 0 && slot < numSlots ? words[(size_t) slot].load (std::memory_order_acquire) : 0u;
}

void OrbitPattern::setWord (int slot, std::uint32_t word) noexcept
{
    if (slot >= 0 && slot < numSlots)
        words[(size_t) slot].exchange (word, std::memory_order_acq_rel);
}

int OrbitPattern::countPlanets() const noexcept
{
    int count = 0;
    // Slots are loaded one at a time, so edits made during the loop can give a count mixing old
    // and new slots.
    for (int slot = 0; slot < numSlots; ++slot)
        count += isActive (getWord (slot)) ? 1 : 0;
    return count;
}

OrbitPattern::Words OrbitPattern::getWords() const noexcept
{
    Words all {};
    for (int slot = 0; slot < numSlots; ++slot)
        all[(size_t) slot] = getWord (slot);
    return all;
}

void OrbitPattern::setWords (const Words& newWords) noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
        setWord (slot, newWords[(size_t) slot]);
}

juce::String OrbitPattern::toString() const
{
    juce::StringArray pieces;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto word = getWord (slot);
        // Empty slots are skipped, so slot positions are lost: planets in slots 0 and 5 come back
        // in slots 0 and 1 after fromString.
        if (! isActive (word))
            continue;

        const auto p = unpack (word);
        pieces.add (juce::String (p.ring) + "," + juce::String (p.phase) + "," + juce::String (p.degree));
    }
    return pieces.joinIntoString (";");
}

void OrbitPattern::fromString (const juce::String& text)
{
    std::array<OrbitPlanet, numSlots> planets;
    size_t count = 0;

    // The views taken below point into this string, which must outlive the loop.
    const auto utf8 = text.toStdString();
    std::string_view rest (utf8);

    for (;;)
    {
        const auto semicolon = rest.find (';');
        // Once sixteen planets are read, later pieces are still scanned but dropped.
        if (count < planets.size() && readPlanet (rest.substr (0, semicolon), planets[count]))
            ++count;
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix (semicolon + 1);
    }

    write ({ planets.data(), count });
}

void OrbitPattern::loadPattern (int index) noexcept
{
    using Planets = std::span<const OrbitPlanet>;
    // Any index other than 0 or 1, negative included, loads pattern2.
    write (index == 0 ? Planets (pattern0) : index == 1 ? Planets (pattern1) : Planets (pattern2));
}

void OrbitPattern::clear() noexcept
{
    // Unlike removePlanet, the whole word becomes 0, fields included.
    for (int slot = 0; slot < numSlots; ++slot)
        setWord (slot, 0u);
}

int OrbitPattern::addPlanet (const OrbitPlanet& planet) noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (! isActive (getWord (slot)))
        {
            setWord (slot, pack (planet));
            return slot;
        }
    }
    return -1;
}

void OrbitPattern::movePlanet (int slot, int ring, int phase) noexcept
{
    const auto word = getWord (slot);
    // An empty slot is left alone; the new ring and phase are clamped by pack.
    if (isActive (word))
        setWord (slot, pack ({ ring, phase, unpack (word).degree }));
}

void OrbitPattern::nextNote (int slot) noexcept
{
    const auto word = getWord (slot);
    if (! isActive (word))
        return;

    auto planet = unpack (word);
    planet.degree = (planet.degree + 1) % noteSteps;
    setWord (slot, pack (planet));
}

void OrbitPattern::removePlanet (int slot) noexcept
{
    const auto word = getWord (slot);
    // Only the active bit goes, so getWords and setWords still carry the old fields.
    if (isActive (word))
        setWord (slot, word & ~activeBit);
}

void OrbitPattern::write (std::span<const OrbitPlanet> planets) noexcept
{
    // One pass with one exchange per slot; a reader during the pass can see some slots new and
    // others old.
    for (int slot = 0; slot < numSlots; ++slot)
        setWord (slot, (size_t) slot < planets.size() ? pack (planets[(size_t) slot]) : 0u);
}
} // namespace vorn::poly
