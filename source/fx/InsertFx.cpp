/*
 * Applies one of the selectable insert effects to a single stereo sample per call and blends the
 * result with a reference dry pair. process clamps A and B to 0 .. 1 and calls updateControls only
 * when the type or a knob changes bit for bit. It then dispatches to the type's routine, advances
 * the shared delay index, level-matches some types and mixes. Chorus, flanger and resonator share
 * the modulation line and delayIndex; stutter and tape stop share the slice line. Echo and reverb
 * objects are made by ensureTimeEffects under timeEffectsLock and reach process only through
 * atomic published pointers. prepare must run before process acts.
 */
#include "fx/InsertFx.h"

#include "engine/FloatChecks.h"
#include "fx/CubicRead.h"

#include "engine/Saturation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace vorn
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr float twoPiF = 2.0f * std::numbers::pi_v<float>;

// STUTTER slice lengths and ECHO delays, in beats.
constexpr double divisions[] = { 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0 };
// ECHO picks from this table by lround (8 A): A = 0.5 gives index 4, three quarters of a beat.
constexpr double beats[] = { 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0, 1.0, 3.0 / 2.0, 2.0, 4.0 };

// Captions of A and B per type, OFF first.
constexpr const char* names[][2] = {
    { "A", "B" },
    { "DRIVE", "TONE" },
    { "FOLD", "BIAS" },
    { "BITS", "RATE" },
    { "SPEED", "DEPTH" },
    { "SPEED", "FEEDBK" },
    { "SPEED", "FEEDBK" },
    { "FREQ", "SHAPE" },
    { "LENGTH", "REPEAT" },
    { "PITCH", "DECAY" },
    { "TIME", "STOP" },
    { "SHIFT", "FEEDBK" },
    { "TIME", "FEEDBK" },
    { "SIZE", "DECAY" },
    { "CUTOFF", "RESO" },
    { "LP <> HP", "RESO" },
};

// Second-order all-pass coefficients of the two Hilbert chains (90 degrees apart, 20 Hz .. 20 kHz).
constexpr float hilbertCoeffs[2][4] = {
    { 0.161758497f, 0.733028889f, 0.945349634f, 0.990599155f },
    { 0.479400903f, 0.876218498f, 0.976597548f, 0.997499228f },
};

// At 48 kHz the modulation line holds ceil (2400) + 8 = 2408 samples. That covers the chorus at up
// to 21.3 ms (1022 samples) and the flanger at up to 7.6 ms.
constexpr double modulationLineSeconds = 0.05;
// The slice line holds 0.75 s plus the guard. This caps a STUTTER slice and bounds how far TAPE
// STOP can trail its input.
constexpr double sliceSeconds = 0.75;
constexpr int lineGuard = 8;
constexpr float chorusCentreMs = 14.0f;
// This is added to the resonator note for the right channel only, so the two combs run at slightly
// different periods.
constexpr float resonatorSpread = 0.12f; // semitones, right channel
// This scales the TAPE STOP catch-up: a lag of this many seconds would add 1.0 to the read speed,
// but the speed is capped at 1.5, which is reached at a lag of 0.075 s.
constexpr double catchUpSeconds = 0.15;
// The filter damping moves this fraction of the way to its target each sample, a time constant of
// 500 samples, about 10 ms at 48 kHz.
constexpr float dampingGlide = 0.002f;

enum FilterMode
{
    lowPass,
    highPass,
    bypass
};

// Clamps like std::clamp, but a NaN lands on the low end instead of passing through.
template <typename T>
T limit (T x, T low, T high) noexcept
{
    // Every comparison with a NaN is false, so the outer test sends a NaN to low.
    return x > low ? (x < high ? x : high) : low;
}

inline double wrapUnit (double phase) noexcept
{
    // The phase is corrected by at most one cycle, so each step must stay below one cycle: 0.98 +
    // 0.05 gives 0.03.
    if (phase >= 1.0)
        return phase - 1.0;
    return phase < 0.0 ? phase + 1.0 : phase;
}

// Types listed here have their wet output gain-matched to the reference by matchLevel. For every
// other type process holds matchGain at 1, so switching back to a matched type starts from unity.
bool levelMatched (int type) noexcept
{
    switch (type)
    {
        case InsertFx::drive:
        case InsertFx::fold:
        case InsertFx::phaser:
        case InsertFx::flanger:
        case InsertFx::resonator:
        case InsertFx::freqShift:
            return true;
        default:
            return false;
    }
}

// 4-point Catmull-Rom interpolation over floor - 1 .. floor + 2, indices wrapped.

// Four cascaded sections out[n] = c (in[n] + out[n-2]) - in[n-2]. `history` holds, for the
// input and each section's output, the values one and two samples back.
float hilbertChain (std::array<float, 10>& history, const float (&coeffs)[4], float x) noexcept
{
    // history[0..1] hold the chain input one and two samples back. Section k reads its own input
    // from two samples back at 2k + 1 and its output from two samples back at 2k + 3, and that
    // output history is also the next section's input history.
    float in = x;
    for (size_t k = 0; k < 4; ++k)
    {
        const size_t i = 2 * k;
        const float out = flushTiny (coeffs[k] * (in + history[i + 3]) - history[i + 1]);
        // The shift comes after the reads, and slot 2k + 3 is shifted only in the next iteration,
        // so this section still sees its output from two samples back.
        history[i + 1] = history[i];
        history[i] = in;
        in = out;
    }
    // The last section's output has no following section to shift it, so slots 8 and 9 are updated
    // here.
    history[9] = history[8];
    history[8] = in;
    return in;
}

bool sameValue (float x, float y) noexcept
{
    // The bit comparison keeps updateControls from running on every sample while the knobs stand
    // still; after limit, no NaN reaches it.
    return std::bit_cast<uint32_t> (x) == std::bit_cast<uint32_t> (y);
}

constexpr float halfPi = 0.5f * std::numbers::pi_v<float>;

// The fold's sine with first-order antiderivative anti-aliasing: its mean along the line from
// u0 to u1 (in units of the folder's input), sin (pi/2 m) sin (h) / h with m the midpoint and
// h = pi/4 (u1 - u0), which stays exact as the two come together.
float foldMean (float u0, float u1) noexcept
{
    const float h = 0.5f * halfPi * (u1 - u0);
    const float h2 = h * h;
    // When u0 and u1 nearly coincide, sin (h) / h would divide almost zero by almost zero, so the
    // series 1 - h^2/6 is used instead. With u0 = u1 = 1 the result is sin (pi/2) = 1, the plain
    // sine.
    const float sinc = h2 < 1.0e-6f ? 1.0f - h2 * (1.0f / 6.0f) : std::sin (h) / h;
    return std::sin (halfPi * (0.5f * (u0 + u1))) * sinc;
}
} // namespace

void InsertFx::prepare (double sampleRate)
{
    {
        // The timer may be creating the echo or reverb on the message thread right now: it
        // must either see the new rate or leave an object here for us to prepare.
        const std::scoped_lock lock (timeEffectsLock);
        // A non-positive rate falls back to 44.1 kHz, and both owned time effects are prepared at
        // the new rate while the lock is held.
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        if (ownedEcho != nullptr)
            ownedEcho->prepare (rate);
        if (ownedReverb != nullptr)
            ownedReverb->prepare (rate, 0);
    }

    // Each coefficient is a one-pole step from a time constant: matchCoeff follows 0.3 s, which at
    // 48 kHz is 1 - exp (-1 / 14400), about 6.9e-5 per sample.
    matchCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (0.3 * rate)));
    // The drive tone split is a one-pole low-pass at 1200 Hz.
    driveToneCoeff = static_cast<float> (1.0 - std::exp (-twoPi * 1200.0 / rate));
    // The cutoff glide uses an 8 ms time constant.
    cutoffGlide = static_cast<float> (1.0 - std::exp (-1.0 / (0.008 * rate)));

    const auto delayLength = static_cast<size_t> (std::ceil (modulationLineSeconds * rate)) + lineGuard;
    delayLeft.assign (delayLength, 0.0f);
    delayRight.assign (delayLength, 0.0f);

    const auto sliceLengthSamples = static_cast<size_t> (std::ceil (sliceSeconds * rate)) + lineGuard;
    sliceLeft.assign (sliceLengthSamples, 0.0f);
    sliceRight.assign (sliceLengthSamples, 0.0f);

    controls = {};
    // process does nothing until this flag is set, because the lines are empty before the first
    // prepare.
    prepared = true;
    reset();
}

void InsertFx::reset() noexcept
{
    dryPower = wetPower = 0.0f;
    matchGain = 1.0f;
    modPhase = ringPhase = shifterPhase = 0.0;

    std::fill (std::begin (driveLow), std::end (driveLow), 0.0f);
    std::fill (std::begin (foldIn), std::end (foldIn), 0.0f);
    std::fill (std::begin (foldOut), std::end (foldOut), 0.0f);
    shaping = {};
    // off makes the next DRIVE or FOLD sample call startShaping, which seeds its filters from the
    // present input.
    shapingType = off;
    held = {};
    holdCounter = 0;

    std::fill (delayLeft.begin(), delayLeft.end(), 0.0f);
    std::fill (delayRight.begin(), delayRight.end(), 0.0f);
    // With the index back at 0, the chorus, flanger and resonator start on a zeroed line.
    delayIndex = 0;
    std::fill (std::begin (flangerLast), std::end (flangerLast), 0.0f);
    for (auto& chain : phaserStates)
        chain.fill (0.0f);
    std::fill (std::begin (phaserLast), std::end (phaserLast), 0.0f);

    std::fill (sliceLeft.begin(), sliceLeft.end(), 0.0f);
    std::fill (sliceRight.begin(), sliceRight.end(), 0.0f);
    // A cycle length of zero makes STUTTER start a fresh capture on its next sample.
    stutterPosition = sliceLength = cycleLength = 0;
    tapeWrite = 0;
    tapeRead = 0.0;
    tapeSpeed = 0.0;

    std::fill (std::begin (filterS1), std::end (filterS1), 0.0f);
    std::fill (std::begin (filterS2), std::end (filterS2), 0.0f);
    // -1 marks a fresh filter: any real log cutoff is at least log 20, about 3.0, so processFilter
    // jumps to its target instead of gliding from here.
    smoothedLogCutoff = -1.0f;
    smoothedDamping = 0.0f;

    std::fill (std::begin (resonatorDamp), std::end (resonatorDamp), 0.0f);

    for (auto& channel : hilbert)
        for (auto& chain : channel)
            chain.fill (0.0f);
    std::fill (std::begin (hilbertDelayed), std::end (hilbertDelayed), 0.0f);
    std::fill (std::begin (shifterLast), std::end (shifterLast), 0.0f);

    // The published pointers, not the owners: the message thread may be creating an owner now.
    if (auto* e = publishedEcho.load (std::memory_order_acquire))
        e->reset();
    if (auto* r = publishedReverb.load (std::memory_order_acquire))
        r->reset();
}

void InsertFx::ensureTimeEffects (int type)
{
    // Hosts may prepare off the message thread while the timer runs: one lock keeps the two
    // from creating two objects, freeing one in use, or preparing one at a stale rate.
    const std::scoped_lock lock (timeEffectsLock);

    // Each object is created and prepared at the current rate before its pointer is published, so
    // process never sees a half-prepared one. An existing owner is left alone, so repeated calls
    // create nothing new.
    if (type == space && ownedReverb == nullptr)
    {
        auto created = std::make_unique<SpaceReverb>();
        created->prepare (rate, 0);
        ownedReverb = std::move (created);
        publishedReverb.exchange (ownedReverb.get(), std::memory_order_acq_rel);
    }

    if (type == echo && ownedEcho == nullptr)
    {
        auto created = std::make_unique<TapeEcho>();
        created->prepare (rate);
        ownedEcho = std::move (created);
        publishedEcho.exchange (ownedEcho.get(), std::memory_order_acq_rel);
    }
}

void InsertFx::updateControls (int type, float a, float b) noexcept
{
    auto& c = controls;
    c.type = type;
    c.a = a;
    c.b = b;

    switch (type)
    {
        case drive:
            // Only the fields read by the chosen type are written here; the others keep older
            // values. At A = 1 the shaper input is scaled by 41, and outGain = 1.4 / sqrt (41),
            // about 0.22, brings the level back. B = 0.5 weights the low and high parts of the
            // tone split by 1 each.
            c.gain = 1.0f + 40.0f * a * a;
            c.outGain = 1.4f / std::sqrt (c.gain);
            c.lowWeight = 2.0f * (1.0f - b);
            c.highWeight = 2.0f * b;
            break;

        case fold:
            // FOLD gain runs from 1 to 8; the bias spans -0.4 .. 0.4 around the centre of the B
            // knob.
            c.gain = 1.0f + 7.0f * a;
            c.bias = (b - 0.5f) * 0.8f;
            break;

        case lofi:
            // The quantiser has 2^15 = 32768 steps per unit at A = 0, down to 2^2 = 4 at A = 1. B
            // = 1 holds each value for 48 further samples.
            c.gain = std::exp2 (15.0f - 13.0f * a);
            c.holdSamples = static_cast<int32_t> (48.0f * b * b);
            break;

        case chorus:
            // Phase step per sample for a chorus rate of 0.05 .. 5 Hz across A, since 100^A spans
            // 1 .. 100.
            c.phaseStep = 0.05 * std::pow (100.0, static_cast<double> (a)) / rate;
            c.depthMs = 0.3f + 7.0f * b;
            break;

        case phaser:
            // The phaser rate spans 0.03 .. 3 Hz; feedback reaches 0.8.
            c.phaseStep = 0.03 * std::pow (100.0, static_cast<double> (a)) / rate;
            c.feedback = 0.8f * b;
            break;

        case flanger:
            // The flanger rate spans 0.02 .. 1 Hz, since 50^A spans 1 .. 50.
            c.phaseStep = 0.02 * std::pow (50.0, static_cast<double> (a)) / rate;
            c.feedback = 0.88f * b;
            break;

        case ring:
            // The ring carrier spans 20 .. 2000 Hz.
            c.phaseStep = 20.0 * std::pow (100.0, static_cast<double> (a)) / rate;
            break;

        case resonator:
        {
            // A spans MIDI notes 24 .. 96, and the period in samples is the rate over the pitch.
            // For example, note 69 at 48 kHz gives 48000 / 440, about 109.1. The clamp to 2 ..
            // line length - 4 keeps every read inside the line.
            const double note = 24.0 + 72.0 * static_cast<double> (a);
            const double maxPeriod = static_cast<double> (delayLeft.size()) - 4.0;
            const auto period = [&] (double n) { return std::clamp (rate / (440.0 * std::exp2 ((n - 69.0) / 12.0)), 2.0, maxPeriod); };
            c.periodLeft = period (note);
            c.periodRight = period (note + static_cast<double> (resonatorSpread));
            // Feedback of 0.5 .. 0.99 stays below 1, so the comb rings but decays.
            c.feedback = 0.5f + 0.49f * b;
            break;
        }

        case tapeStop:
            // B = 1 stops the tape with a target speed of 0. A sets the slew so that a full 0 .. 1
            // change takes 0.05 .. 2 s.
            c.targetSpeed = 1.0 - static_cast<double> (b);
            c.maxSpeedStep = 1.0 / ((0.05 + 1.95 * static_cast<double> (a)) * rate);
            break;

        case freqShift:
            // A = 0.5 gives no shift; the ends of the knob shift by -1000 and +1000 Hz.
            c.phaseStep = (2.0 * static_cast<double> (a) - 1.0) * 1000.0 / rate;
            c.feedback = 0.75f * b;
            break;

        case echo:
            // Only the beat count is stored here; processEcho turns it into samples on every call,
            // because the tempo can change while the knobs stay still.
            c.delayBeats = beats[std::clamp (static_cast<int> (std::lround (8.0f * a)), 0, 8)];
            c.echoParams.feedback = b;
            c.echoParams.toneHz = 6000.0f;
            c.echoParams.wow = 0.15f;
            c.echoParams.pingPong = true;
            c.echoParams.level = 1.0f;
            c.echoParams.type = TapeEcho::tape;
            break;

        case space:
            c.spaceParams.size = a;
            // Decay runs from 0.3 s at B = 0 to 0.3 x 66.7, about 20 s, at B = 1. The wet mix
            // falls as decay grows: 1 / sqrt (1 + 5), about 0.41, at 20 s.
            c.spaceParams.decaySeconds = 0.3f * std::pow (66.7f, b);
            c.spaceParams.damping = 0.4f;
            // preDelayMs is read only here, so a new value takes effect at the next knob or type
            // change.
            c.spaceParams.preDelayMs = std::clamp (preDelayMs, 0.0f, 250.0f);
            c.spaceParams.freeze = false;
            c.spaceParams.mix = 1.0f / std::sqrt (1.0f + 0.25f * c.spaceParams.decaySeconds);
            c.spaceParams.type = SpaceReverb::hall;
            break;

        case filter:
        case djFilter:
        {
            double hz = 0.0;
            if (type == filter)
            {
                c.filterMode = lowPass;
                // FILTER cutoff runs from 40 Hz at A = 0 to 40 x 450 = 18 kHz at A = 1. B raises
                // the drive to 3.5 and lowers the damping from 2 to 0.03, which gives more
                // resonance.
                hz = 40.0 * std::pow (450.0, static_cast<double> (a));
                c.filterDrive = 1.0f + 2.5f * b;
                c.damping = 2.0f - 1.97f * b;
            }
            else
            {
                // The middle of the knob is a dead zone where the signal passes untouched.
                c.filterMode = a < 0.47f ? lowPass : (a > 0.53f ? highPass : bypass);
                // Each side rescales its half of the knob: low-pass runs from 60 Hz at A = 0 to 18
                // kHz near 0.47, and high-pass from 20 Hz at 0.53 to 8 kHz at A = 1. The bypass
                // zone also takes the high-pass formula, but processFilter returns before using
                // its cutoff.
                hz = c.filterMode == lowPass ? 60.0 * std::pow (300.0, static_cast<double> (a) / 0.47)
                                             : 20.0 * std::pow (400.0, (static_cast<double> (a) - 0.53) / 0.47);
                c.filterDrive = 1.0f;
                c.damping = 2.0f - 1.6f * b;
            }
            // The cutoff is stored as a log so the glide in processFilter moves evenly in pitch;
            // the clamp keeps it between log 20 and log of 0.45 of the rate.
            c.logCutoff = static_cast<float> (std::log (std::clamp (hz, 20.0, 0.45 * rate)));
            break;
        }

        default:
            break;
    }
}

void InsertFx::process (float& left, float& right, int type, float a, float b, float mix, double beatSamples) noexcept
{
    // An out-of-range type, a mix that is zero, negative or NaN, or a call before prepare leaves
    // the sample untouched and advances no state, delayIndex included.
    if (type < 1 || type >= numTypes || ! (mix > 0.0f) || ! prepared)
        return;

    // Until the message thread has published the echo or reverb, those types pass the sample.
    TapeEcho* const echoUnit = type == echo ? publishedEcho.load (std::memory_order_acquire) : nullptr;
    SpaceReverb* const reverbUnit = type == space ? publishedReverb.load (std::memory_order_acquire) : nullptr;
    if ((type == echo && echoUnit == nullptr) || (type == space && reverbUnit == nullptr))
        return;

    // Clamping comes before the comparison, so an out-of-range or NaN knob maps to the same stored
    // value each sample and does not rerun updateControls.
    a = limit (a, 0.0f, 1.0f);
    b = limit (b, 0.0f, 1.0f);
    if (type != controls.type || ! sameValue (a, controls.a) || ! sameValue (b, controls.b))
        updateControls (type, a, b);

    const Stereo dry { left, right };
    Stereo reference = dry; // what the wet signal is matched and mixed against
    Stereo wet;
    switch (type)
    {
        case drive: wet = processDrive (dry, reference); break;
        case fold: wet = processFold (dry, reference); break;
        case lofi: wet = processLofi (dry); break;
        case chorus: wet = processChorus (dry); break;
        case phaser: wet = processPhaser (dry); break;
        case flanger: wet = processFlanger (dry); break;
        case ring: wet = processRing (dry); break;
        case stutter: wet = processStutter (dry, a, b, beatSamples); break;
        case resonator: wet = processResonator (dry); break;
        case tapeStop: wet = processTapeStop (dry); break;
        case freqShift: wet = processFreqShift (dry); break;
        case echo: wet = processEcho (dry, *echoUnit, beatSamples); break;
        case space: wet = processSpace (dry, *reverbUnit); break;
        case filter: wet = processFilter (dry, false); break;
        case djFilter: wet = processFilter (dry, true); break;
        default: wet = dry; break;
    }

    // The shared index advances once per sample whatever the type, after the routine has written
    // and read at the old index.
    if (++delayIndex >= static_cast<int32_t> (delayLeft.size()))
        delayIndex = 0;

    // Often enough that silence never leaves the half-band states denormal.
    if ((delayIndex & 63) == 0 && shapingType != off)
        for (auto& s : shaping)
        {
            s.up.tidy();
            s.wet.tidy();
            s.dry.tidy();
        }

    // Matching compares against reference, which DRIVE and FOLD replace with their aligned dry
    // pair.
    if (levelMatched (type))
        wet = matchLevel (reference, wet);
    else
        matchGain = 1.0f;

    // A mix of 1 or more outputs the wet pair outright. Below that the output moves linearly from
    // reference toward wet: mix 0.25 gives reference + 0.25 (wet - reference).
    if (mix >= 1.0f)
    {
        left = wet.left;
        right = wet.right;
    }
    else
    {
        left = reference.left + (wet.left - reference.left) * mix;
        right = reference.right + (wet.right - reference.right) * mix;
    }
}

InsertFx::Stereo InsertFx::matchLevel (Stereo dry, Stereo wet) noexcept
{
    // The mean power of the two channels is smoothed by matchCoeff over about 0.3 s.
    const float dryNow = 0.5f * (dry.left * dry.left + dry.right * dry.right);
    const float wetNow = 0.5f * (wet.left * wet.left + wet.right * wet.right);
    dryPower = flushTiny (dryPower + (dryNow - dryPower) * matchCoeff);
    wetPower = flushTiny (wetPower + (wetNow - wetPower) * matchCoeff);

    // If either signal is near silence, matchGain stays where it is instead of chasing a ratio of
    // tiny powers.
    if (dryPower > 1.0e-7f && wetPower > 1.0e-9f)
    {
        // The target is the gain for equal power, limited to 0.125 .. 4 (-18 .. +12 dB): a dry
        // power of 0.01 against a wet power of 0.04 gives 0.5.
        const float target = std::clamp (std::sqrt (dryPower / wetPower), 0.125f, 4.0f);
        matchGain += (target - matchGain) * matchCoeff;
    }

    return { wet.left * matchGain, wet.right * matchGain };
}

void InsertFx::advanceModulation() noexcept
{
    modPhase = wrapUnit (modPhase + controls.phaseStep);
}

// Linear interpolation `delaySamples` behind the current write index.
float InsertFx::readDelay (const std::vector<float>& line, double delaySamples) const noexcept
{
    // The position wraps only once, so delaySamples must not exceed the line length. A delay of 0
    // reads the sample just written at delayIndex.
    const auto length = static_cast<int32_t> (line.size());
    double position = static_cast<double> (delayIndex) - delaySamples;
    if (position < 0.0)
        position += static_cast<double> (length);

    auto i0 = static_cast<int32_t> (position);
    const auto t = static_cast<float> (position - i0);
    // After wrapping, a position just below the length can truncate to the length itself, so i0
    // wraps to 0.
    if (i0 >= length)
        i0 -= length;
    const int32_t i1 = i0 + 1 < length ? i0 + 1 : 0;

    const float p0 = line[static_cast<size_t> (i0)];
    return p0 + t * (line[static_cast<size_t> (i1)] - p0);
}

// A slot that turns to DRIVE or FOLD picks up the present input, not what its half-band
// filters held when it last shaped: nothing but silence comes out of silence.
void InsertFx::startShaping (int type, Stereo x) noexcept
{
    shapingType = type;
    const float in[2] = { x.left, x.right };
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& s = shaping[ch];
        // The shaped value is what the shaper gives for the present input; for FOLD it is less sin
        // (pi/2 bias), the same offset processFold removes.
        const float scaled = in[ch] * controls.gain;
        const float shaped = type == drive ? sat (scaled) : std::sin (halfPi * (scaled + controls.bias)) - std::sin (halfPi * controls.bias);
        s.up.settle (in[ch]);
        s.dry.settle (in[ch]);
        s.wet.settle (shaped);
        // previous starts at the present scaled input, so the first mean segment in processDrive
        // or processFold begins there rather than at a value left from an earlier run.
        s.previous = scaled;
        // Seeding foldIn with the shaped value and foldOut with 0 lets the DC blocker start
        // without a step.
        foldIn[ch] = shaped;
        foldOut[ch] = 0.0f;
    }
}

InsertFx::Stereo InsertFx::processDrive (Stereo x, Stereo& reference) noexcept
{
    if (shapingType != drive)
        startShaping (drive, x);

    const auto& c = controls;
    float out[2], aligned[2];
    const float in[2] = { x.left, x.right };
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& s = shaping[ch];
        float first = 0.0f, second = 0.0f;
        // s.up yields two values per input sample; satMean shapes each one as the mean over the
        // segment from the value before it.
        s.up.process (in[ch], first, second);
        const float a = first * c.gain, b = second * c.gain;
        const float shapedA = satMean (s.previous, a);
        const float shapedB = satMean (a, b);
        s.previous = b;
        // The dry input passes through s.dry with the same two values, giving the reference that
        // process matches and mixes against.
        aligned[ch] = s.dry.process (first, second);

        const float y = s.wet.process (shapedA, shapedB) * c.outGain;
        // A one-pole low-pass at 1200 Hz splits y. B shifts the weight from the low part (2 at B =
        // 0) to the remainder (2 at B = 1).
        driveLow[ch] = flushTiny (driveLow[ch] + (y - driveLow[ch]) * driveToneCoeff);
        out[ch] = driveLow[ch] * c.lowWeight + (y - driveLow[ch]) * c.highWeight;
    }
    reference = { aligned[0], aligned[1] };
    return { out[0], out[1] };
}

InsertFx::Stereo InsertFx::processFold (Stereo x, Stereo& reference) noexcept
{
    if (shapingType != fold)
        startShaping (fold, x);

    const auto& c = controls;
    // The folder's output for silence is taken out where it arises, so the bias enters
    // without a step and silence stays silent whatever the knobs do.
    const float rest = std::sin (halfPi * c.bias);
    float out[2], aligned[2];
    const float in[2] = { x.left, x.right };
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& s = shaping[ch];
        float first = 0.0f, second = 0.0f;
        s.up.process (in[ch], first, second);
        const float a = first * c.gain, b = second * c.gain;
        // The bias is added before folding and rest is subtracted after, so an input of zero gives
        // exactly zero whatever the bias.
        const float foldedA = foldMean (s.previous + c.bias, a + c.bias) - rest;
        const float foldedB = foldMean (a + c.bias, b + c.bias) - rest;
        s.previous = b;
        aligned[ch] = s.dry.process (first, second);

        // DC blocker: the bias and the folding leave an offset.
        const float y = s.wet.process (foldedA, foldedB);
        // First-order DC blocker: y[n] - y[n-1] + 0.995 out[n-1].
        foldOut[ch] = flushTiny (y - foldIn[ch] + 0.995f * foldOut[ch]);
        foldIn[ch] = y;
        out[ch] = 0.8f * foldOut[ch];
    }
    reference = { aligned[0], aligned[1] };
    return { out[0], out[1] };
}

InsertFx::Stereo InsertFx::processLofi (Stereo x) noexcept
{
    // While the counter runs, the held pair repeats: with holdSamples at 48, each new value lasts
    // 49 samples.
    if (holdCounter > 0)
    {
        --holdCounter;
        return held;
    }

    const float steps = controls.gain;
    // Each channel is rounded to a grid of 1 / steps: with 4 steps, 0.3 becomes round (1.2) / 4 =
    // 0.25.
    held = { std::round (x.left * steps) / steps, std::round (x.right * steps) / steps };
    holdCounter = controls.holdSamples;
    return held;
}

InsertFx::Stereo InsertFx::processChorus (Stereo x) noexcept
{
    const auto index = static_cast<size_t> (delayIndex);
    // The write happens before the reads, so the tap delays are measured from the present sample.
    delayLeft[index] = x.left;
    delayRight[index] = x.right;

    const float theta = static_cast<float> (twoPi * modPhase);
    const float msToSamples = static_cast<float> (rate / 1000.0);
    const float depth = controls.depthMs;
    // Left follows the sine and right the cosine of one phase, so their delays move a quarter
    // cycle apart around 14 ms. With a depth of 7.3 ms, each swings over 6.7 .. 21.3 ms.
    const float delayL = (std::sin (theta) * depth + chorusCentreMs) * msToSamples;
    const float delayR = (std::cos (theta) * depth + chorusCentreMs) * msToSamples;

    // The wet signal is only the delayed signal; process does the blend with dry.
    const Stereo wet { readDelay (delayLeft, static_cast<double> (delayL)), readDelay (delayRight, static_cast<double> (delayR)) };
    advanceModulation();
    return wet;
}

InsertFx::Stereo InsertFx::processPhaser (Stereo x) noexcept
{
    const float theta = static_cast<float> (twoPi * modPhase);
    const float sweep[2] = { 0.5f + 0.5f * std::sin (theta), 0.5f + 0.5f * std::sin (theta + 0.7f) };
    const float in[2] = { x.left, x.right };
    const float maxHz = static_cast<float> (0.45 * rate);
    const float piOverRate = static_cast<float> (std::numbers::pi / rate);
    const float ln20 = std::log (20.0f);

    float out[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // Each channel's sweep maps 0 .. 1 exponentially to 200 .. 4000 Hz, capped at 0.45 of the
        // rate. The right channel's sine runs 0.7 rad ahead.
        const float hz = std::min (200.0f * std::exp (sweep[ch] * ln20), maxHz);
        const float t = std::tan (piOverRate * hz);
        // This is a first-order all-pass coefficient from the bilinear warp. Every state in
        // phaserStates[ch] runs the same section, so all stages sweep together.
        const float c = (t - 1.0f) / (t + 1.0f);

        // The last all-pass output of this channel is fed back into the chain input, scaled by up
        // to 0.8.
        float u = in[ch] + controls.feedback * phaserLast[ch];
        for (auto& s : phaserStates[ch])
        {
            const float y = c * u + s;
            s = flushTiny (u - c * y);
            u = y;
        }
        phaserLast[ch] = flushTiny (u);
        // Summing the input and the all-pass output cuts notches where their phases oppose; 0.7
        // scales the sum.
        out[ch] = 0.7f * (in[ch] + u);
    }

    advanceModulation();
    return { out[0], out[1] };
}

InsertFx::Stereo InsertFx::processFlanger (Stereo x) noexcept
{
    const auto index = static_cast<size_t> (delayIndex);
    // The feedback is written into the line, so it circulates through the delay.
    delayLeft[index] = flushTiny (x.left + controls.feedback * flangerLast[0]);
    delayRight[index] = flushTiny (x.right + controls.feedback * flangerLast[1]);

    const float theta = static_cast<float> (twoPi * modPhase);
    const float msToSamples = static_cast<float> (rate / 1000.0);
    // The delay sweeps over 0.6 .. 7.6 ms, with the right channel 0.5 rad ahead.
    const float delayL = ((std::sin (theta) + 1.0f) * 3.5f + 0.6f) * msToSamples;
    const float delayR = ((std::sin (theta + 0.5f) + 1.0f) * 3.5f + 0.6f) * msToSamples;

    flangerLast[0] = readDelay (delayLeft, static_cast<double> (delayL));
    flangerLast[1] = readDelay (delayRight, static_cast<double> (delayR));
    advanceModulation();
    // As in the phaser, the delayed signal is summed with the input and scaled by 0.7.
    return { 0.7f * (x.left + flangerLast[0]), 0.7f * (x.right + flangerLast[1]) };
}

InsertFx::Stereo InsertFx::processRing (Stereo x) noexcept
{
    const float s = std::sin (twoPiF * static_cast<float> (ringPhase));
    const float shape = controls.b;
    // B blends the sine toward a square: at B = 0 the carrier is the sine, and at B = 1 it is +1
    // or -1 by the sign of the sine.
    const float carrier = (1.0f - shape) * s + (s >= 0.0f ? shape : -shape);
    ringPhase = wrapUnit (ringPhase + controls.phaseStep);
    return { x.left * carrier, x.right * carrier };
}

InsertFx::Stereo InsertFx::processStutter (Stereo x, float a, float b, double beatSamples) noexcept
{
    // Settings are read only when a cycle starts, so changes to A, B or the tempo take effect at
    // the next slice capture.
    if (cycleLength <= 0 || stutterPosition >= cycleLength)
    {
        const double division = divisions[std::clamp (static_cast<int> (std::lround (4.0f * a)), 0, 4)];
        // The slice length comes from the tempo: at 48 kHz and 120 bpm a beat is 24000 samples,
        // and A = 0.5 picks 1/4 beat, 6000 samples. The clamp keeps it between 32 samples and the
        // line size less 4.
        const double slice = std::round (std::max (beatSamples, 1.0) * division);
        const auto maxSlice = static_cast<double> (sliceLeft.size()) - 4.0;
        sliceLength = static_cast<int32_t> (std::clamp (slice, 32.0, maxSlice));
        const auto repeats = static_cast<int32_t> (std::lround (7.0f * b));
        // One slice records while passing the input through, then repeats + 1 playbacks follow: B
        // = 1 gives 7 repeats and a cycle of 9 slices.
        cycleLength = sliceLength * (repeats + 2);
        stutterPosition = 0;
    }

    Stereo wet = x;
    // During the first slice the input is both stored and passed on unchanged.
    if (stutterPosition < sliceLength)
    {
        sliceLeft[static_cast<size_t> (stutterPosition)] = x.left;
        sliceRight[static_cast<size_t> (stutterPosition)] = x.right;
    }
    else
    {
        // Every repeat fades in and out over up to 64 samples, so the loop point does not click.
        const int32_t k = (stutterPosition - sliceLength) % sliceLength;
        // The fade lasts at most a quarter of a slice: a 6000-sample slice fades over 64 samples
        // and a 100-sample slice over 25. At k = 0 the gain is 0.
        const int32_t fade = std::min (sliceLength / 4, 64);
        float gain = 1.0f;
        if (k > sliceLength - fade)
            gain = static_cast<float> (sliceLength - k) / static_cast<float> (fade);
        else if (k < fade)
            gain = static_cast<float> (k) / static_cast<float> (fade);

        wet = { sliceLeft[static_cast<size_t> (k)] * gain, sliceRight[static_cast<size_t> (k)] * gain };
    }

    ++stutterPosition;
    return wet;
}

InsertFx::Stereo InsertFx::processResonator (Stereo x) noexcept
{
    const auto index = static_cast<size_t> (delayIndex);
    const float in[2] = { x.left, x.right };
    const double period[2] = { controls.periodLeft, controls.periodRight };
    std::vector<float>* lines[2] = { &delayLeft, &delayRight };

    float out[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // The routine reads one period behind the write index and smooths that value with a
        // one-pole at 0.55 per sample. This dulls each pass before the feedback adds it back.
        const float d = readDelay (*lines[ch], period[ch]);
        resonatorDamp[ch] = flushTiny (resonatorDamp[ch] + (d - resonatorDamp[ch]) * 0.55f);
        const float y = resonatorDamp[ch] * controls.feedback + in[ch];
        (*lines[ch])[index] = flushTiny (sat (y));
        // The line stores the saturated sum, while the output takes the unsaturated sum scaled by
        // 0.6.
        out[ch] = 0.6f * y;
    }
    return { out[0], out[1] };
}

InsertFx::Stereo InsertFx::processTapeStop (Stereo x) noexcept
{
    const auto& c = controls;
    const auto length = static_cast<int32_t> (sliceLeft.size());
    const auto lengthD = static_cast<double> (length);

    // The speed slews toward its target by at most maxSpeedStep each sample.
    tapeSpeed += std::clamp (c.targetSpeed - tapeSpeed, -c.maxSpeedStep, c.maxSpeedStep);

    sliceLeft[static_cast<size_t> (tapeWrite)] = x.left;
    sliceRight[static_cast<size_t> (tapeWrite)] = x.right;

    // lag is how far the read head trails the write head, in samples, wrapped into 0 .. length.
    double lag = static_cast<double> (tapeWrite) - tapeRead;
    if (lag < 0.0)
        lag += lengthD;

    const bool targetRunning = c.targetSpeed >= 0.999;
    double readSpeed = tapeSpeed;
    if (targetRunning && tapeSpeed >= 0.999)
    {
        // Back at full speed: run a little fast until the tape has caught up with the input.
        const double ahead = lag / (catchUpSeconds * rate);
        // Example: a lag of 0.03 s gives ahead 0.2 and a read speed of 1.2; from 0.075 s of lag
        // upward the speed holds at 1.5.
        readSpeed = ahead < 0.5 ? 1.0 + ahead : 1.5;
    }

    Stereo wet;
    // Once the tape is running and has caught up, the read head snaps to the write head and the
    // live input passes unchanged.
    if (targetRunning && lag < 2.0)
    {
        tapeRead = static_cast<double> (tapeWrite);
        wet = x;
    }
    else if (lag <= lengthD - 8.0)
    {
        // The level fades out as the speed falls below 0.25, so a stopped tape goes silent instead
        // of holding one sample.
        const auto level = static_cast<float> (std::clamp (4.0 * std::abs (tapeSpeed), 0.0, 1.0));
        // The read trails the write by at least one sample.
        double position = static_cast<double> (tapeWrite) - std::max (lag, 1.0);
        if (position < 0.0)
            position += lengthD;

        wet = { level * readCubic (sliceLeft, position), level * readCubic (sliceRight, position) };

        // The read head advances by readSpeed; while the tape slows, it falls further behind and
        // the lag grows.
        tapeRead += readSpeed;
        if (tapeRead >= lengthD)
            tapeRead -= lengthD;
    }

    // The write head always advances, so the line keeps recording while the tape is stopped.
    if (++tapeWrite >= length)
        tapeWrite = 0;
    return wet;
}

InsertFx::Stereo InsertFx::processFreqShift (Stereo x) noexcept
{
    const float theta = static_cast<float> (twoPi * shifterPhase);
    const float cosine = std::cos (theta);
    const float sine = std::sin (theta);
    const float in[2] = { x.left, x.right };

    float out[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // The shifted output is fed back in, so each pass through the loop shifts again by the
        // same amount.
        const float u = in[ch] + controls.feedback * shifterLast[ch];
        const float first = hilbertChain (hilbert[ch][0], hilbertCoeffs[0], u);
        const float second = hilbertChain (hilbert[ch][1], hilbertCoeffs[1], u);
        // The second chain, one sample late, lags the first by 90 degrees from 20 Hz to 20 kHz.
        out[ch] = cosine * first - sine * hilbertDelayed[ch];
        // The second chain's value is stored after its use, so each output pairs this sample's
        // first chain with the previous sample's second chain.
        hilbertDelayed[ch] = second;
        shifterLast[ch] = flushTiny (out[ch]);
    }

    // A negative phaseStep shifts downward; wrapUnit brings the phase back into 0 .. 1.
    shifterPhase = wrapUnit (shifterPhase + controls.phaseStep);
    return { out[0], out[1] };
}

InsertFx::Stereo InsertFx::processEcho (Stereo x, TapeEcho& target, double beatSamples) noexcept
{
    // This is recomputed every sample from the current beat length, which is at least one sample:
    // 24000 samples a beat at 3/4 beat gives 18000.
    controls.echoParams.delaySamples = controls.delayBeats * std::max (beatSamples, 1.0);

    // The echo adds into its outputs, so starting from the dry pair keeps the dry signal.
    Stereo wet = x;
    target.process (&x.left, &x.right, &wet.left, &wet.right, 1, controls.echoParams);
    return wet;
}

InsertFx::Stereo InsertFx::processSpace (Stereo x, SpaceReverb& target) noexcept
{
    Stereo wet = x;
    // wet starts as the dry pair before target.process writes into it, as with the echo.
    target.process (&x.left, &x.right, &wet.left, &wet.right, 1, controls.spaceParams);
    return wet;
}

InsertFx::Stereo InsertFx::processFilter (Stereo x, bool dj) noexcept
{
    const auto& c = controls;
    // Bypass returns before any glide, so the smoothed values and filter states stay as they were.
    if (c.filterMode == bypass)
        return x;

    // The cutoff glides in the log domain (8 ms); a fresh filter starts on its target.
    if (smoothedLogCutoff < 0.0f)
        smoothedLogCutoff = c.logCutoff;
    else
        smoothedLogCutoff += (c.logCutoff - smoothedLogCutoff) * cutoffGlide;
    smoothedDamping += (c.damping - smoothedDamping) * dampingGlide;

    // This is the trapezoidal state-variable form also used by the CUT exciter. g comes from the
    // glided cutoff, and the damping is floored at 0.02.
    const float g = std::tan (static_cast<float> (std::numbers::pi / rate) * std::exp (smoothedLogCutoff));
    const float k = std::max (smoothedDamping, 0.02f);
    const float a1 = 1.0f / ((k + g) * g + 1.0f);
    const float a2 = a1 * g;
    const float a3 = a2 * g;
    const float d = c.filterDrive;

    const float in[2] = { x.left, x.right };
    float out[2];
    for (size_t ch = 0; ch < 2; ++ch)
    {
        // A drive above 1 saturates the scaled input, divides the drive back out and applies 1.15
        // as makeup gain.
        const float u = d > 1.0f ? sat (in[ch] * d) / d * 1.15f : in[ch];
        const float v = u - filterS2[ch];
        const float band = a1 * filterS1[ch] + a2 * v;
        const float low = filterS2[ch] + a2 * filterS1[ch] + a3 * v;
        filterS1[ch] = flushTiny (2.0f * band - filterS1[ch]);
        filterS2[ch] = flushTiny (2.0f * low - filterS2[ch]);

        // The high-pass output is the input less the damped band and the low part.
        const float y = c.filterMode == lowPass ? low : u - k * band - low;
        // DJ mode outputs the filter directly; FILTER saturates 0.8 y and scales the result by
        // 1.25.
        out[ch] = dj ? y : sat (0.8f * y) * 1.25f;
    }
    return { out[0], out[1] };
}

const char* getInsertParamName (int type, int control) noexcept
{
    // Any control from 1 up names B, and 0 or below names A; an out-of-range type falls back to
    // the generic first row.
    const int column = control >= 1 ? 1 : 0;
    if (type < 0 || type >= InsertFx::numTypes)
        return names[0][column];
    return names[type][column];
}
} // namespace vorn
