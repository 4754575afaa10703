/*
 * Checks the factory preset catalogue against the shipped program list and plays every preset
 * through the full processor, so sound-level rules can be asserted. Three presets besides INIT are
 * compared against full reference value lists, and every preset's list must stay sparse, in range,
 * distinct and clear of ORBIT settings. Rendering runs once, through listen and the cached
 * catalogueHeard, and those results feed the level, category, distinctness and allocation tests.
 * Measures from render::measurePreset are compared to medians across the catalogue rather than to
 * fixed numbers, so the rules follow the catalogue as a whole. A last test loads each preset after
 * the previous one and checks that one undo restores the earlier state.
 */
#include "VornPolyProcessor.h"
#include "patch/FactoryPresets.h"
#include "patch/PolyParams.h"
#include "support/AllocationGuard.h"
#include "support/Render.h"

#include "render/PresetReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace vorn;
using namespace vorn::poly;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Listing
{
    const char* name;
    const char* category;
};

// Program order as shipped: hosts and MIDI program changes address sounds by these numbers.
const Listing listing[] = {
    { "INIT", "INIT" }, { "Glass Bloom", "PAD" }, { "Warm Analog Pad", "PAD" }, { "Frozen Air", "PAD" },
    { "Dark Drone", "PAD" }, { "Shimmer Strings", "PAD" }, { "Chord Memory Pad", "PAD" }, { "Split Pluck + Pad", "PAD" },
    { "Cut Lead", "LEAD" }, { "Sync Scream", "LEAD" }, { "Poly Brass", "LEAD" }, { "Glass Bell Keys", "KEYS" },
    { "Pluck", "PLUCK" }, { "Super Arp", "PLUCK" }, { "Soft EP", "KEYS" }, { "FM Bell", "KEYS" },
    { "Send Machine", "PLUCK" }, { "FM Bass", "BASS" }, { "Sub Bass", "BASS" }, { "Etch Line", "BASS" },
    { "Undertow", "BASS" }, { "Wobble", "BASS" }, { "Motorik FM Bass", "BASS" }, { "Etch Squelch", "BASS" },
    { "Concrete Rumble", "BASS" }, { "Circuit Square", "BASS" }, { "FM Growl", "BASS" }, { "Siren", "LEAD" },
    { "Aurora Wall", "LEAD" }, { "FM Pluck Lead", "LEAD" }, { "FM Tines", "KEYS" }, { "FM Organ", "KEYS" },
    { "Glass Marimba", "KEYS" }, { "Motorik Strings", "PAD" }, { "Fog Chord", "PAD" }, { "Deep Space Drone", "PAD" },
    { "Fjord Choir", "PAD" }, { "Motorik Chord Stab", "PLUCK" }, { "Sparse Blip", "PLUCK" },
    { "Hearth Organ Stab", "PLUCK" }, { "Laser Zap", "FX" }, { "Anvil Hit", "FX" }, { "Riptide", "BASS" },
    { "Tremor Bass", "BASS" }, { "Sub Glide", "BASS" }, { "Halogen Bass", "BASS" }, { "Ladder Pluck Bass", "BASS" },
    { "Sparse Click Bass", "BASS" }, { "Halogen Lead", "LEAD" }, { "Pixel Square", "LEAD" }, { "Screamer", "LEAD" },
    { "Breath Whistle", "LEAD" }, { "Reed FM", "KEYS" }, { "Strike FM", "KEYS" }, { "Bell Pad Keys", "KEYS" },
    { "Worn Keys", "KEYS" }, { "Halogen Pad", "PAD" }, { "Monolith Swell", "PAD" }, { "Warm Fifths", "PAD" },
    { "Shimmer Air", "PAD" }, { "Underwater", "PAD" }, { "Kalimba", "PLUCK" }, { "Fog Pluck", "PLUCK" },
    { "Harp Pluck", "PLUCK" }, { "Arp Glass FM", "PLUCK" }, { "Sub Drop", "FX" }, { "Alarm", "FX" },
    { "Radio Tuning", "FX" }, { "Orbit Glass", "ORBIT" }, { "Orbit Pluck", "ORBIT" }, { "Orbit Marimba", "ORBIT" },
    { "Orbit Blip Cloud", "ORBIT" }, { "Orbit Bass Pulse", "ORBIT" }, { "Orbit Bell Choir", "ORBIT" },
    { "Orbit Motorik Stab", "ORBIT" }, { "Orbit Kalimba Rain", "ORBIT" }, { "Hearth Bass", "BASS" },
    { "Skip Wobble", "BASS" }, { "Motorik Rumble Sub", "BASS" }, { "Elastic Slap Bass", "BASS" },
    { "Rubber FM Bass", "BASS" }, { "Distorted Saw Bass", "BASS" }, { "Lead Brass Saw", "LEAD" },
    { "Pulse Lead PWM", "LEAD" }, { "Theremin Ghost", "LEAD" }, { "Etch Lead", "LEAD" }, { "Stadium Lead", "LEAD" },
    { "Tine FM", "KEYS" }, { "Toy Piano", "KEYS" }, { "Poly Synth Keys", "KEYS" }, { "Vibes FM", "KEYS" },
    { "Aurora", "PAD" }, { "Analog Strings 80s", "PAD" }, { "Glass Cathedral", "PAD" }, { "Dark Matter", "PAD" },
    { "Warm Blanket", "PAD" }, { "Choir of Saws", "PAD" }, { "Minor Ninth Pad", "PAD" }, { "Sus Chord Pad", "PAD" },
    { "Pizzicato", "PLUCK" }, { "Bubble Pluck", "PLUCK" }, { "Prism Pluck", "PLUCK" }, { "Steel Drum", "PLUCK" },
    { "Wind", "FX" }, { "Mainframe", "FX" }, { "Thunder Rumble", "FX" }, { "Riser FM", "FX" }, { "Noise Riser", "FX" },
};

using Values = std::vector<std::pair<int, float>>;

// Full value list for preset 1. It is compared after sorting, so the order here does not matter.
const Values glassBloom = {
    { pid::osc_a_shape, 0.15f }, { pid::osc_b_on, 1.0f }, { pid::osc_b_shape, 2.0f / 3.0f }, { pid::osc_b_oct, 1.0f },
    { pid::osc_b_level, 0.35f }, { pid::osc_b_fine, 6.0f }, { pid::filter_type, 1.0f }, { pid::filter_cutoff, 3500.0f },
    { pid::filter_reso, 0.25f }, { pid::filter_env, 0.2f }, { pid::env1_attack, 1.2f }, { pid::env1_decay, 2.0f },
    { pid::env1_sustain, 0.85f }, { pid::env1_release, 4.0f }, { pid::env2_attack, 1.5f }, { pid::env2_decay, 3.0f },
    { pid::env2_sustain, 0.5f }, { pid::env2_curve, 0.0f }, { pid::drift, 0.35f }, { pid::unison, 2.0f },
    { pid::unison_detune, 8.0f }, { pid::voice_spread, 0.6f }, { pid::macro_bloom, 0.4f }, { pid::macro_evolve, 0.5f },
    { pid::macro_width, 0.6f }, { pid::macro_air, 0.5f }, { pid::space_mix, 0.3f }, { pid::space_size, 0.8f },
    { pid::space_decay, 6.0f }, { pid::echo_mix, 0.15f }, { pid::echo_div, 9.0f }, { pid::cut_amount, 0.35f }
};

// Full value list for preset 6, the only one of the three references that switches pad_chord on.
const Values chordMemoryPad = {
    { pid::osc_a_super, 1.0f }, { pid::osc_a_detune, 0.3f }, { pid::osc_b_on, 1.0f }, { pid::osc_b_shape, 1.0f / 3.0f },
    { pid::osc_b_oct, 1.0f }, { pid::osc_b_level, 0.3f }, { pid::filter_cutoff, 1800.0f }, { pid::filter_env, 0.25f },
    { pid::env2_curve, 0.0f }, { pid::env2_attack, 0.4f }, { pid::env2_decay, 2.0f }, { pid::env2_sustain, 0.5f },
    { pid::env1_attack, 0.4f }, { pid::env1_release, 3.0f }, { pid::pad_chord, 1.0f }, { pid::macro_width, 0.5f },
    { pid::macro_air, 0.4f }, { pid::cut_amount, 0.4f }
};

// Full value list for preset 68. It sets no orbit_ parameter, as the range rule below demands.
const Values orbitGlass = {
    { pid::osc_a_shape, 0.0f }, { pid::osc_b_shape, 0.0f }, { pid::osc_b_ratio, 6.0f }, { pid::fm_b_a, 0.2f },
    { pid::mod1_src, 3.0f }, { pid::mod1_dst, 20.0f }, { pid::mod1_amt, 0.35f }, { pid::env2_curve, 1.0f },
    { pid::env2_decay, 0.12f }, { pid::env2_sustain, 0.0f }, { pid::filter_env, 0.0f }, { pid::filter_type, 1.0f },
    { pid::filter_cutoff, 11000.0f }, { pid::env1_curve, 1.0f }, { pid::env1_decay, 0.4f }, { pid::env1_sustain, 0.0f },
    { pid::env1_release, 0.3f }, { pid::echo_mix, 0.25f }, { pid::echo_div, 6.0f }, { pid::space_mix, 0.3f },
    { pid::space_decay, 5.0f }
};

// Sorting by parameter index, then by value, lets two value lists compare equal whatever order
// their pairs were written in.
Values sorted (Values v)
{
    std::sort (v.begin(), v.end());
    return v;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    // For an odd count it takes the middle element; for an even count it averages the two middle
    // ones, so {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

/** What the catalogue tests keep of one preset's render. */
struct Heard
{
    render::PresetMeasures measures;
    // Sum of the allocation counts over every processBlock call in the render.
    size_t allocations = 0;
    bool finite = true;
};

std::vector<test::TimedMidi> phraseEvents (const render::PresetPhrase& phrase)
{
    std::vector<test::TimedMidi> events;
    for (const auto& n : phrase.notes)
    {
        // Note times are in seconds and are rounded to samples at 48 kHz; a start of 0.25 s
        // becomes sample 12000.
        events.push_back (test::noteOn ((int) std::llround (n.start * rate), n.key, n.velocity));
        events.push_back (test::noteOff ((int) std::llround ((n.start + n.length) * rate), n.key));
    }
    // Orders events by sample, and at one sample puts note-offs before note-ons, so a key that
    // ends and restarts on the same sample is released before it is struck again. The stable sort
    // keeps phrase order for every other tie.
    std::stable_sort (events.begin(), events.end(), [] (const test::TimedMidi& a, const test::TimedMidi& b)
                      { return a.sample < b.sample || (a.sample == b.sample && a.message.isNoteOff() && b.message.isNoteOn()); });
    return events;
}

/** Plays preset `index` on its category's phrase, counting allocations inside processBlock. */
Heard listen (int index)
{
    const auto& preset = getFactoryPresets()[(size_t) index];
    // The phrase depends on the category and on whether the preset has a chord, the same choice
    // the silence check later repeats.
    const auto phrase = render::presetPhrase (preset.category, ! preset.chord.empty());

    VornPolyProcessor processor;
    // No inputs and two outputs, at the same rate and block size used for prepareToPlay.
    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.loadFactoryPreset (index);
    processor.prepareToPlay (rate, blockSize);
    // Every preset renders with the same seed, so the measures are compared across presets under
    // equal conditions.
    processor.engine.setRandomSeed (1);

    const auto events = phraseEvents (phrase);
    // Rounds up so the render covers the whole phrase.
    const int total = (int) std::ceil (phrase.seconds * rate);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    Heard heard;

    for (int start = 0; start < total; start += blockSize)
    {
        // Only the last block is short; a total of 100000 samples ends with 100000 − 195 × 512 =
        // 160 samples.
        const int length = std::min (blockSize, total - start);
        // block was created at blockSize, so shrinking it with avoidReallocating set keeps its
        // storage.
        block.setSize (2, length, false, false, true);
        block.clear();
        midi.clear();
        // Each event goes into the block that holds its sample, at an offset from that block's
        // start.
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + length)
                midi.addEvent (e.message, e.sample - start);

        {
            const test::AllocationGuard guard;
            processor.processBlock (block, midi);
            // The guard lives only in this scope, so only processBlock is counted and the copy
            // into out is not.
            heard.allocations += guard.count();
        }

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, length);
    }

    heard.finite = test::allFinite (out);
    heard.measures = render::measurePreset (out, rate, phrase);
    return heard;
}

/** Every preset heard once for the whole suite: rendering is the slow part. */
const std::vector<Heard>& catalogueHeard()
{
    // A function-local static, so the first test that asks renders all presets and every later
    // call reuses the same vector. Its indices line up with getFactoryPresets.
    static const std::vector<Heard> heard = []
    {
        std::vector<Heard> h;
        for (int i = 0; i < (int) getFactoryPresets().size(); ++i)
            h.push_back (listen (i));
        return h;
    }();
    return heard;
}

// field is a pointer to a member, so one helper gathers any measure. A null category gathers every
// preset; otherwise only presets whose category equals it.
std::vector<double> measured (double render::PresetMeasures::*field, const char* category = nullptr)
{
    const auto& presets = getFactoryPresets();
    std::vector<double> v;
    for (size_t i = 0; i < presets.size(); ++i)
        if (category == nullptr || presets[i].category == category)
            v.push_back (catalogueHeard()[i].measures.*field);
    return v;
}
/** INIT and the three sounds given in full keep their values, so they stay out of the levels. */
bool fullySpecified (size_t index)
{
    // These indices are INIT, Glass Bloom, Chord Memory Pad and Orbit Glass in the listing above.
    return index == 0 || index == 1 || index == 6 || index == 68;
}

} // namespace

TEST (FactoryCatalogue, NamesCategoriesOrderAndChordsAreAsShipped)
{
    const auto& presets = getFactoryPresets();
    // The sizes must match before the loop indexes listing with the presets' own indices.
    ASSERT_EQ (presets.size(), std::size (listing));

    // The only presets that may carry a chord, each with its exact notes.
    const std::map<juce::String, std::vector<int>> chords = {
        { "Chord Memory Pad", { 48, 55, 58, 62, 65 } }, { "Fog Chord", { 48, 55, 58, 63 } },
        { "Motorik Chord Stab", { 48, 55, 58, 63 } }, { "Warm Fifths", { 48, 55, 60 } },
        { "Minor Ninth Pad", { 48, 55, 58, 62, 65 } }, { "Sus Chord Pad", { 48, 53, 55, 60 } }
    };

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE ("preset " + std::to_string (i));
        EXPECT_EQ (presets[i].name, juce::String (listing[i].name));
        EXPECT_EQ (presets[i].category, juce::String (listing[i].category));

        const auto chord = chords.find (presets[i].name);
        EXPECT_EQ (presets[i].chord, chord == chords.end() ? std::vector<int>() : chord->second);

        // Looks for the exact pair pad_chord = 1.0; any other value for pad_chord does not count
        // as switching it on.
        const bool setsChord = std::find (presets[i].values.begin(), presets[i].values.end(),
                                          std::pair<int, float> (pid::pad_chord, 1.0f)) != presets[i].values.end();
        EXPECT_EQ (setsChord, chord != chords.end()) << "the chord sounds, and only they, switch CHORD on";
    }

    EXPECT_TRUE (presets[0].values.empty()) << "INIT is the all-defaults sound";
    EXPECT_EQ (sorted (presets[1].values), sorted (glassBloom));
    EXPECT_EQ (sorted (presets[6].values), sorted (chordMemoryPad));
    EXPECT_EQ (sorted (presets[68].values), sorted (orbitGlass));
}

TEST (FactoryCatalogue, ValueListsAreSparseInRangeDistinctAndLeaveOrbitAlone)
{
    const auto& presets = getFactoryPresets();
    // Holds each preset's sorted list, so a second preset with the same values fails the insert.
    std::set<Values> lists;

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name.toStdString());
        std::set<int> seen;
        for (const auto& [index, value] : preset.values)
        {
            const auto& spec = getParamSpec (index);
            EXPECT_TRUE (seen.insert (index).second) << spec.id << " set twice";
            // Treats every ORBIT setting as lying between orbit_run and orbit_octave in the pid
            // order.
            EXPECT_FALSE (index >= pid::orbit_run && index <= pid::orbit_octave) << spec.id << " is an ORBIT setting";
            EXPECT_GE (value, spec.min) << spec.id;
            EXPECT_LE (value, spec.max) << spec.id;
            // Non-Float parameters select whole steps, so a value such as 2.5 would fail.
            if (spec.type != ParamType::Float)
            {
                EXPECT_FLOAT_EQ (value, std::round (value)) << spec.id << " needs a whole value";
            }
        }

        // Only INIT may have fewer than ten values; its list is checked to be empty elsewhere.
        if (preset.category != "INIT")
        {
            EXPECT_GE (preset.values.size(), 10u);
            EXPECT_LE (preset.values.size(), 50u);
        }
        EXPECT_TRUE (lists.insert (sorted (preset.values)).second) << "another preset has the same values";
    }
}

TEST (FactoryCatalogue, CatalogueUsesTheWholeEngine)
{
    // Which values of which parameters at least one factory sound sets.
    std::map<int, std::set<int>> used;
    for (const auto& preset : getFactoryPresets())
        for (const auto& [index, value] : preset.values)
            used[index].insert ((int) std::lround (value));

    std::set<int> slotTypes;
    // The four slots share one pool of effect types, and each of types 1 to 15 must appear in at
    // least one of them.
    for (int slot : { pid::fx1_type, pid::fx2_type, pid::send1_type, pid::send2_type })
        slotTypes.insert (used[slot].begin(), used[slot].end());
    for (int type = 1; type <= 15; ++type)
        EXPECT_TRUE (slotTypes.count (type) == 1) << "effect type " << type << " is never used";

    for (int type = 1; type <= 3; ++type)
        EXPECT_TRUE (used[pid::echo_type].count (type) == 1) << "echo type " << type;
    for (int type = 1; type <= 5; ++type)
        EXPECT_TRUE (used[pid::space_type].count (type) == 1) << "space type " << type;

    std::set<int> filterTypes (used[pid::filter_type]);
    // Value 0 is added before counting, so the five-value check holds whether or not some preset
    // sets it explicitly.
    filterTypes.insert (0);
    EXPECT_EQ (filterTypes.size(), 5u) << "every filter type";
    // Exactly these two voice modes must be set, and no other.
    EXPECT_EQ (used[pid::voice_mode], (std::set<int> { 1, 2 })) << "MONO and LEGATO";

    // Each parameter listed here must be set by at least one preset; the value does not matter.
    for (int id : { (int) pid::osc_a_super, (int) pid::osc_b_sync, (int) pid::fm_b_a, (int) pid::osc_b_fm,
                    (int) pid::fm_feedback_a, (int) pid::fm_feedback_b, (int) pid::sub_level, (int) pid::noise_level,
                    (int) pid::unison, (int) pid::layer_b_link, (int) pid::lfo2_rate, (int) pid::mod2_src,
                    (int) pid::macro_bloom, (int) pid::macro_evolve, (int) pid::macro_width, (int) pid::macro_tone,
                    (int) pid::macro_grit, (int) pid::macro_air, (int) pid::env1_curve, (int) pid::env2_curve })
        EXPECT_FALSE (used[id].empty()) << getParamSpec (id).id << " is never set";
}

TEST (FactoryCatalogue, EveryPresetSoundsCleanlyOnItsPhrase)
{
    const auto& presets = getFactoryPresets();
    std::vector<double> designedRms;
    // The median leaves out the four fully specified sounds, so their fixed values cannot pull it.
    for (size_t i = 0; i < presets.size(); ++i)
        if (! fullySpecified (i))
            designedRms.push_back (catalogueHeard()[i].measures.rmsDb);
    const double medianRms = median (designedRms);

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto& heard = catalogueHeard()[i];
        const auto phrase = render::presetPhrase (preset.category, ! preset.chord.empty());
        SCOPED_TRACE (preset.name.toStdString());

        EXPECT_EQ (heard.allocations, 0u) << "processBlock allocated";
        EXPECT_TRUE (heard.finite);
        if (! fullySpecified (i))
        {
            // Within 3 dB of the median: with a median of −18 dB, each designed preset must fall
            // between −21 and −15 dB.
            EXPECT_NEAR (heard.measures.rmsDb, medianRms, 3.0) << "RMS against the designed sounds' median";
        }
        EXPECT_LT (heard.measures.dcDb, -60.0) << "offset over the phrase, dBFS";
        EXPECT_LT (heard.measures.peakDb, -0.3) << "peak dBFS";
        // The silence allowed is the phrase's own longest rest plus 40 ms.
        EXPECT_LE (heard.measures.longestSilenceSeconds, phrase.longestRestSeconds + 0.04) << "seconds of silence while playing";
    }
}

TEST (FactoryCatalogue, CategoriesSoundLikeThemselves)
{
    const auto& presets = getFactoryPresets();
    const double medianCentroid = median (measured (&render::PresetMeasures::centroidHz));
    // Medians over the PAD and PLUCK presets only; the centroid median above is taken over the
    // whole catalogue.
    const double padAttack = median (measured (&render::PresetMeasures::attackMs, "PAD"));
    const double pluckAttack = median (measured (&render::PresetMeasures::attackMs, "PLUCK"));

    // Medians, since a split sound such as "Split Pluck + Pad" starts with its pluck.
    EXPECT_GT (padAttack, 10.0 * pluckAttack) << "PAD median attack " << padAttack << " ms, PLUCK " << pluckAttack << " ms";

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& m = catalogueHeard()[i].measures;
        SCOPED_TRACE (presets[i].name.toStdString());

        if (presets[i].category == "BASS")
        {
            // Every bass must sit darker than the catalogue's median centroid.
            EXPECT_LT (m.centroidHz, medianCentroid) << "spectral centroid, Hz";
        }

        if (presets[i].category == "PLUCK" || presets[i].category == "ORBIT")
        {
            EXPECT_LT (m.attackMs, padAttack) << "attack, ms";
            // The sound must fall by more than 6 dB while the last note is held.
            EXPECT_GT (m.decayDb, 6.0) << "fall over the held last note, dB";
        }
    }
}

TEST (FactoryCatalogue, NoTwoPresetsSoundAlike)
{
    const auto& presets = getFactoryPresets();
    // Compares every unordered pair once, n(n − 1) / 2 pairs in all.
    for (size_t a = 0; a < presets.size(); ++a)
        for (size_t b = a + 1; b < presets.size(); ++b)
        {
            const auto& x = catalogueHeard()[a].measures;
            const auto& y = catalogueHeard()[b].measures;
            // The largest gap across overall RMS and every band; one band more than 1 dB apart is
            // enough to tell two presets apart.
            double largest = std::abs (x.rmsDb - y.rmsDb);
            for (size_t k = 0; k < x.bands.size(); ++k)
                largest = std::max (largest, std::abs (x.bands[k] - y.bands[k]));
            EXPECT_GT (largest, 1.0) << presets[a].name << " and " << presets[b].name
                                     << " differ by less than 1 dB in every band";
        }
}

TEST (FactoryCatalogue, UndoAfterAnyPresetRestoresThePreviousSound)
{
    VornPolyProcessor processor;
    const auto& presets = getFactoryPresets();

    // Starts at 1 so each preset is loaded on top of the one before it.
    for (int i = 1; i < (int) presets.size(); ++i)
    {
        SCOPED_TRACE (presets[(size_t) i].name.toStdString());
        processor.loadFactoryPreset (i - 1);
        const auto before = processor.currentValues();
        const auto material = processor.currentMaterial();

        processor.loadFactoryPreset (i);
        // One undo must reverse the whole preset load, including its chord, name and program as
        // well as its parameters.
        ASSERT_TRUE (processor.undoManager.undo());

        EXPECT_TRUE (processor.currentValues() == before) << "parameter values after undo";
        EXPECT_TRUE (processor.currentMaterial() == material) << "chord, name and program after undo";
    }
}
