/*
 * Rolls new parameter values for the chosen parts. A full random patch is first drawn from the
 * current values, with a hand-shaped distribution for each parameter. Each chosen part's
 * parameters then move from the current value toward that patch by the requested amount, and the
 * MOD part writes a few matrix slots of its own. Every draw comes from one Dice wrapped around the
 * caller's generator, in a fixed order, so a seeded generator gives the same roll again. drawPatch
 * always draws every parameter, whichever parts are ticked.
 */
#include "patch/Randomizer.h"

#include "patch/RandomParts.h"

#include <algorithm>
#include <initializer_list>

namespace vorn::poly
{
namespace
{
// Effect types a slot may get: the ones that colour a sound rather than chop or move it.
constexpr int colours[] = { 1, 2, 3, 4, 5, 6, 7, 9, 11, 14 };

// Matrix sources and destinations that give musical movement; repeats would weight them.
constexpr int sources[] = { 1, 2, 3, 4, 6, 7 };
constexpr int dests[] = { 11, 4, 5, 6, 15, 12, 7, 9 };

// Oscillator transpositions, unison-heavy, otherwise consonant intervals.
constexpr int semitones[] = { 0, 0, 0, 7, -5, 12, 5 };
constexpr int octaves[] = { 0, 0, -1, 1 };

constexpr int numModSlots = 8;
// Distance between the same field of neighbouring matrix slots. rollModSlots assumes each slot's
// source, destination and amount sit at offsets +0, +1 and +2 from its source index.
constexpr int modSlotStride = pid::mod2_src - pid::mod1_src;

/** The draws of one roll, all taken from the caller's generator. */
class Dice
{
public:
    // Holds a reference only, so the generator must outlive the Dice. Each method below advances
    // it.
    explicit Dice (juce::Random& r) : random (r) {}

    // nextFloat may round up to 1; the cap keeps every range half-open.
    float u() { return std::min (random.nextFloat(), 0.9999999f); }
    // Squaring a uniform draw biases it toward 0. Half of all results fall below 0.25, since x*x <
    // 0.25 exactly when x < 0.5, which makes quiet values more common than loud ones.
    float squared()
    {
        const float x = u();
        return x * x;
    }
    bool chance (float c) { return u() < c; }
    float flagWith (float c) { return chance (c) ? 1.0f : 0.0f; }
    bool heads() { return random.nextBool(); }
    float coin() { return heads() ? 1.0f : 0.0f; }
    // A uniform integer in 0 .. count-1.
    int index (int count) { return random.nextInt (count); }

    template <size_t N>
    float pick (const int (&list)[N])
    {
        return (float) list[index ((int) N)];
    }

    // Any whole value from 0 up to the spec's max, inclusive. For example, a max of 3 gives
    // index(4), so 0, 1, 2 or 3.
    float anyChoice (int param) { return (float) index ((int) getParamSpec (param).max + 1); }

    /** A position on the control's travel, in the parameter's real units. */
    static float travel (int param, float position) { return fromNormalised (getParamSpec (param), position); }

private:
    juce::Random& random;
};

// `patch` starts as a copy of the current values, so any parameter not written below keeps its
// value, including osc A's switch and level and the matrix slots. Each lambda is called once per
// listed parameter, so every parameter gets its own independent draw. Changing the order of these
// lines changes what a given seed produces.
ParamValues drawPatch (ParamValues patch, Dice& d)
{
    using namespace pid;

    // Writes draw(p) into patch for every p in the list, one draw per parameter.
    const auto each = [&patch] (std::initializer_list<int> params, auto&& draw)
    {
        for (const int p : params)
            patch[(size_t) p] = draw (p);
    };

    each ({ osc_a_shape, osc_b_shape, noise_color }, [&] (int) { return d.u(); });
    each ({ osc_a_pw, osc_b_pw }, [&] (int) { return 0.15f + 0.7f * d.u(); });
    each ({ osc_a_super, osc_b_super }, [&] (int) { return d.flagWith (0.3f); });
    each ({ osc_a_detune, osc_b_detune }, [&] (int) { return 0.1f + 0.5f * d.u(); });
    each ({ osc_a_super_mix, osc_b_super_mix }, [&] (int) { return 0.3f + 0.5f * d.u(); });
    each ({ osc_a_oct, osc_b_oct }, [&] (int) { return d.pick (octaves); });
    each ({ osc_a_semi, osc_b_semi }, [&] (int) { return d.pick (semitones); });
    each ({ osc_b_on }, [&] (int) { return d.flagWith (0.6f); });
    each ({ osc_b_fine }, [&] (int) { return -12.0f + 24.0f * d.u(); });
    each ({ osc_b_level }, [&] (int) { return 0.3f + 0.5f * d.u(); });
    each ({ osc_b_sync }, [&] (int) { return d.flagWith (0.15f); });
    // Three times in four the depth is exactly 0. Otherwise it is 0.5 times a squared draw, so at
    // most just under 0.5.
    each ({ osc_b_fm, fm_b_a }, [&] (int) { return d.chance (0.25f) ? 0.5f * d.squared() : 0.0f; });
    each ({ fm_feedback_a, fm_feedback_b }, [&] (int) { return 0.3f * d.squared(); });
    // A ratio of 0 with chance 0.6, otherwise a whole number from 1 to 10.
    each ({ osc_b_ratio }, [&] (int) { return d.chance (0.4f) ? (float) (1 + d.index (10)) : 0.0f; });

    each ({ sub_level }, [&] (int) { return d.chance (0.4f) ? 0.2f + 0.4f * d.u() : 0.0f; });
    each ({ sub_oct, sub_shape }, [&] (int) { return d.coin(); });
    each ({ noise_level }, [&] (int) { return d.chance (0.3f) ? 0.3f * d.squared() : 0.0f; });
    each ({ drift }, [&] (int) { return 0.6f * d.squared(); });

    // Mostly the two low-passes; the rest keep a smaller share.
    each ({ filter_type, filter_b_type }, [&] (int) { return (float) (d.chance (0.7f) ? d.index (2) : d.index (5)); });
    // Placed on the upper 0.35 .. 0.95 of the control's travel rather than in raw units, so the
    // control's own skew decides the spread of values.
    each ({ filter_cutoff, filter_b_cutoff }, [&] (int p) { return Dice::travel (p, 0.35f + 0.6f * d.u()); });
    each ({ filter_reso, filter_b_reso }, [&] (int) { return 0.7f * d.squared(); });
    each ({ filter_drive, filter_b_drive }, [&] (int) { return 0.6f * d.squared(); });
    each ({ filter_key, filter_b_key }, [&] (int) { return 0.2f + 0.6f * d.u(); });
    each ({ filter_env, filter_b_env }, [&] (int) { return -0.4f + 1.2f * d.u(); });
    each ({ filter_vel, filter_b_vel }, [&] (int) { return 0.1f + 0.5f * d.u(); });

    // Squared and scaled to 0.55 of the travel, so attacks lean short. A draw of 0.5 lands at
    // 0.1375 of the way along.
    each ({ env1_attack, env1_b_attack }, [&] (int p) { return Dice::travel (p, 0.55f * d.squared()); });
    each ({ env1_decay, env1_b_decay }, [&] (int p) { return Dice::travel (p, 0.2f + 0.6f * d.u()); });
    each ({ env1_sustain, env1_b_sustain }, [&] (int) { return 0.3f + 0.7f * d.u(); });
    each ({ env1_release, env1_b_release }, [&] (int p) { return Dice::travel (p, 0.15f + 0.6f * d.u()); });
    each ({ env2_attack, env2_b_attack }, [&] (int p) { return Dice::travel (p, 0.7f * d.squared()); });
    each ({ env2_decay, env2_b_decay }, [&] (int p) { return Dice::travel (p, 0.15f + 0.7f * d.u()); });
    each ({ env2_sustain, env2_b_sustain }, [&] (int) { return 0.8f * d.u(); });
    each ({ env2_release, env2_b_release }, [&] (int p) { return Dice::travel (p, 0.15f + 0.65f * d.u()); });
    each ({ env1_curve, env2_curve, env1_b_curve, env2_b_curve }, [&] (int) { return d.coin(); });

    // Waves and divisions take any of their choices with equal weight.
    each ({ lfo1_wave, lfo2_wave, lfo1_div, lfo2_div }, [&] (int p) { return d.anyChoice (p); });
    each ({ lfo1_rate, lfo2_rate }, [&] (int p) { return Dice::travel (p, 0.15f + 0.6f * d.u()); });
    each ({ lfo1_sync, lfo2_sync }, [&] (int) { return d.coin(); });

    each ({ macro_bloom, macro_evolve, macro_width, macro_grit, macro_air }, [&] (int) { return 0.8f * d.squared(); });
    each ({ macro_tone }, [&] (int) { return 0.3f + 0.4f * d.u(); });

    // FX 1 is on half the time, FX 2 and send 1 three times in ten, and send 2 one time in five.
    // When off, the type is 0.
    each ({ fx1_type }, [&] (int) { return d.chance (0.5f) ? d.pick (colours) : 0.0f; });
    each ({ fx2_type, send1_type }, [&] (int) { return d.chance (0.3f) ? d.pick (colours) : 0.0f; });
    each ({ send2_type }, [&] (int) { return d.chance (0.2f) ? d.pick (colours) : 0.0f; });
    each ({ fx1_a, fx1_b, fx2_a, fx2_b, send1_a, send1_b, send2_a, send2_b },
          [&] (int) { return 0.15f + 0.7f * d.u(); });
    each ({ fx1_mix, fx2_mix, send1_return, send2_return }, [&] (int) { return 0.3f + 0.5f * d.u(); });

    each ({ echo_type }, [&] (int p) { return d.chance (0.5f) ? d.anyChoice (p) : 0.0f; });
    each ({ echo_mix }, [&] (int) { return d.chance (0.5f) ? 0.1f + 0.3f * d.u() : 0.0f; });
    each ({ echo_div }, [&] (int p) { return d.anyChoice (p); });
    each ({ echo_feedback }, [&] (int) { return 0.2f + 0.5f * d.u(); });
    each ({ echo_tone }, [&] (int) { return 0.3f + 0.5f * d.u(); });
    each ({ echo_wow }, [&] (int) { return 0.6f * d.squared(); });
    each ({ echo_pingpong }, [&] (int) { return d.coin(); });

    each ({ space_type }, [&] (int p) { return d.chance (0.6f) ? d.anyChoice (p) : 0.0f; });
    each ({ space_mix }, [&] (int) { return 0.1f + 0.4f * d.u(); });
    each ({ space_size }, [&] (int) { return 0.3f + 0.7f * d.u(); });
    each ({ space_decay }, [&] (int p) { return Dice::travel (p, 0.2f + 0.55f * d.u()); });
    each ({ space_damp }, [&] (int) { return 0.2f + 0.5f * d.u(); });
    // A squared draw times 80, leaning toward short pre-delays. A draw of 0.5 gives 20.
    each ({ space_pre }, [&] (int) { return 80.0f * d.squared(); });

    return patch;
}

// Returns the value a parameter takes after a roll of strength `amount`, which is already clamped
// to 0 .. 1.
float moveToward (int param, float current, float target, float amount, Dice& d)
{
    const auto& spec = getParamSpec (param);
    // Choices and switches have no midpoint, so they either jump to the target with probability
    // `amount` or stay where they are.
    if (spec.type != ParamType::Float)
        return d.chance (amount) ? target : current;

    // The travel round trip is not exact in floats; the two ends keep the values bit for bit.
    if (amount <= 0.0f)
        return current;
    if (amount >= 1.0f)
        return target;

    // Blending in normalised travel follows the control's skew. For example, current at 0.2 of the
    // travel, target at 0.6 and amount 0.5 gives 0.2 + 0.5 * 0.4 = 0.4 of the travel.
    const float from = toNormalised (spec, current);
    const float to = toNormalised (spec, target);
    return fromNormalised (spec, from + amount * (to - from));
}

// Writes the MOD part straight into `result`. It does not move toward the drawn patch.
void rollModSlots (ParamValues& result, float amount, Dice& d)
{
    // Makes one, two or three attempts. Each attempt lands with chance `amount` and picks any of
    // the eight slots, so two attempts can hit the same slot and the later one wins.
    const int attempts = 1 + d.index (3);
    for (int i = 0; i < attempts; ++i)
    {
        if (! d.chance (amount))
            continue;

        // Slot index times the stride gives the slot's source index. Slot 3, for example, starts
        // at mod1_src + 3 * stride.
        const auto first = (size_t) (pid::mod1_src + modSlotStride * d.index (numModSlots));
        result[first] = d.pick (sources);
        result[first + 1] = d.pick (dests);
        // At full amount the depth spans 0.1 .. 0.6. At 0.2 it spans only 0.1 .. 0.2. A coin flip
        // then decides the sign.
        const float depth = 0.1f + 0.5f * amount * d.u();
        result[first + 2] = d.heads() ? -depth : depth;
    }
}
} // namespace

// Returns the rolled values. `values` is taken by copy and left as the original, so every
// moveToward call starts from the pre-roll value even after `result` has been changed.
ParamValues randomizeParts (ParamValues values,
                            const juce::StringArray& parts,
                            float amount,
                            juce::Random& random,
                            juce::String& name)
{
    // Anything at or below 0 becomes 0 and anything above 1 becomes 1. NaN fails the comparison,
    // so it also becomes 0.
    amount = amount > 0.0f ? std::min (amount, 1.0f) : 0.0f; // NaN counts as no change

    Dice d { random };
    // Drawn before any part is checked, so the patch's draws come first in the generator's
    // sequence whatever is ticked.
    const auto patch = drawPatch (values, d);
    auto result = values;
    juce::StringArray names;

    // Goes through the table rather than `parts`, so keys in `parts` that are not in the table are
    // ignored. The name also follows table order, not the order the keys were ticked in.
    for (const auto& part : getRandomParts())
    {
        if (! parts.contains (part.key))
            continue;

        names.add (part.key);
        for (const int p : part.params)
            result[(size_t) p] = moveToward (p, values[(size_t) p], patch[(size_t) p], amount, d);
    }

    // The MOD key also reaches the loop above, where it only adds "MOD" to the name because its
    // parameter list is empty.
    if (parts.contains ("MOD"))
        rollModSlots (result, amount, d);

    // Whatever was rolled, the main oscillator stays on and audible.
    result[(size_t) pid::osc_a_on] = 1.0f;
    // Written as a negated >= so that a NaN level also fails the test and is raised to 0.4.
    if (! (result[(size_t) pid::osc_a_level] >= 0.4f))
        result[(size_t) pid::osc_a_level] = 0.4f;

    // When no known key was ticked, the name is empty and `result` differs from `values` only in
    // osc A's switch and level floor.
    name = names.joinIntoString (" + ");
    return result;
}
} // namespace vorn::poly
