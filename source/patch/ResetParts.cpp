/*
 * Groups every parameter index into the parts the reset panel shows, and maps the panel's three
 * quick buttons to sets of part keys. Part lists are written as inclusive index ranges, which
 * `indices` expands. The table is built once by getResetParts. The three parts that carry material
 * rather than parameters have no indices, are flagged `material`, and are left out of one of the
 * quick selections.
 */
#include "patch/ResetParts.h"

#include <initializer_list>
#include <utility>

namespace vorn::poly
{
namespace
{
using Range = std::pair<int, int>; // first and last index, inclusive

// Expands each inclusive pair in order, keeping any repeats. For example, {{0, 2}, {5, 5}} gives
// 0, 1, 2, 5. A pair whose first is above its last adds nothing.
std::vector<int> indices (std::initializer_list<Range> ranges)
{
    std::vector<int> result;
    for (const auto& [first, last] : ranges)
        for (int i = first; i <= last; ++i)
            result.push_back (i);
    return result;
}

std::vector<ResetPart> buildParts()
{
    // The ranges are not sorted; FX, for example, lists 101..108, then 164..175, then 147..148.
    // Indices come out in the order written, and each range includes both of its ends.
    return {
        { "OSC", "OSC: A and B, shapes, SUPER, tuning, levels, sync, FM", indices ({ { 0, 21 }, { 176, 179 } }) },
        { "SUB", "SUB / NOISE / DRIFT", indices ({ { 22, 27 } }) },
        { "FILTER", "FILTER (both layers): type, cutoff, resonance, drive, key, envelope, velocity", indices ({ { 28, 34 }, { 130, 136 } }) },
        { "ENV", "ENVELOPES: amp and filter (both layers)", indices ({ { 35, 44 }, { 137, 146 } }) },
        { "VOICE", "VOICE: level, velocity, VUZO / MONO, voices, unison, glide, bend, layer B LINK, where SUB and NOISE play",
          indices ({ { 45, 55 }, { 129, 129 }, { 153, 154 } }) },
        { "LFO", "LFO 1 / 2: wave, rate, sync, division, retrigger, fade", indices ({ { 56, 65 } }) },
        { "MOD", "MOD MATRIX: every slot empty", indices ({ { 66, 89 } }) },
        { "PAD", "PAD: BLOOM, EVOLVE, WIDTH, TONE, GRIT, AIR; HOLD and FREEZE let go, CHORD off (the chord it learned stays)",
          indices ({ { 90, 98 } }) },
        { "TEXTURE", "TEXTURE: level, layer, position, size, density, spray, scan, pitch (the sample stays)", indices ({ { 155, 163 } }) },
        { "FX", "FX 1 / 2 and SEND 1 / 2: the effects, their knobs, where they sit", indices ({ { 101, 108 }, { 164, 175 }, { 147, 148 } }) },
        { "ECHO", "ECHO: TAPE, mix, time, feedback, tone, wow, ping pong, the layer sends", indices ({ { 109, 114 }, { 149, 150 }, { 192, 192 } }) },
        { "SPACE", "SPACE: HALL, mix, size, decay, damp, pre-delay, the layer sends", indices ({ { 115, 119 }, { 151, 152 }, { 193, 193 } }) },
        { "OUTPUT", "OUTPUT: CUT, EQ, GLUE, TAPE, TILT, VOLUME", indices ({ { 99, 100 }, { 120, 128 } }) },
        { "ORBIT", "ORBIT: RUN off, rate, beams, gate, swing, gravity, keys / scale (the planets stay)", indices ({ { 180, 191 } }) },
        { "PLANETS", "PLANETS: ORBIT's planets are CLEARED. UNDO brings them back", {}, true },
        { "CHORD", "CHORD: the chord PAD learned is forgotten. UNDO brings it back", {}, true },
        { "SAMPLE", "SAMPLE: the TEXTURE sample is unloaded. UNDO loads it again", {}, true },
    };
}
} // namespace

const std::vector<ResetPart>& getResetParts()
{
    static const std::vector<ResetPart> parts = buildParts();
    return parts;
}

juce::StringArray resetSelection (const juce::String& button)
{
    // A fixed list: the parameter parts of the sound, without VOICE, OUTPUT, ORBIT or the material
    // parts.
    if (button == "SOUND ONLY")
        return { "OSC", "SUB", "FILTER", "ENV", "LFO", "MOD", "PAD", "TEXTURE", "FX", "ECHO", "SPACE" };

    juce::StringArray keys;
    // "EVERYTHING" takes all seventeen keys. "ALL BUT NOTES + SAMPLE" takes the fourteen whose
    // `material` is false. Any other button text, including an empty one, gives an empty array.
    for (const auto& part : getResetParts())
        if (button == "EVERYTHING" || (button == "ALL BUT NOTES + SAMPLE" && ! part.material))
            keys.add (part.key);
    return keys;
}
} // namespace vorn::poly
