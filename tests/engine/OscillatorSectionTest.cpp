/*
 * Tests the parts that make up a voice's oscillator section: the pitch helpers that turn note,
 * bend and tuning into a per-sample increment, the coloured noise source, and OscillatorSection
 * running A, B, sub and noise together. Each section test sets the section's controls, then calls
 * updateTickFlags, then startFresh, and only then processes samples. Each result is checked
 * against a closed-form expectation: a zero-crossing frequency, an increment ratio, a gain from
 * the one-pole's transfer function, Bessel sideband amplitudes, or the RMS of each layer. The
 * alias tests compare the corrected output with the oscillator's naive value from the same run,
 * and every measurement is also printed to standard output.
 */
#include "engine/NoiseSource.h"
#include "engine/OscillatorPitch.h"
#include "engine/OscillatorSection.h"
#include "engine/SubOscillator.h"
#include "support/OscillatorMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <iostream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace vorn::poly;
namespace measure = vorn::test::measure;

// Every increment in these tests is a frequency divided by this rate.
constexpr double rate = 96000.0;
// In MorphOscillator's shape range, 0, 1/3, 2/3 and 1 give sine, triangle, saw and square, so 2/3
// is the pure saw.
constexpr float sawShape = 2.0f / 3.0f;

// Uniform [0, 1) in the shape of juce::Random::nextFloat (xorshift32).
struct TestRandom
{
    // A fixed non-zero seed gives the same draws on every run; a xorshift state of zero would stay
    // zero.
    uint32_t state = 0x2545f491u;

    float nextFloat() noexcept
    {
        // The three shift-and-xor steps advance the 32-bit state.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits divided by 2^24 give a value in [0, 1) that a float holds exactly.
        return (float) (state >> 8) / 16777216.0f;
    }
};

// For example, 3000 Hz gives 0.03125.
float incrementOf (double hz)
{
    return (float) (hz / rate);
}

// The base is note 67 bent up 2 semitones, which is 440 Hz. Sub choice 0 must give 220 Hz and
// choice 1 must give 110 Hz, however far A is transposed.
TEST (OscillatorPitch, SubMinusTwoIsTwoOctavesBelowThePlayedNote)
{
    struct SubCase
    {
        int choice;
        double expectedHz;
    };

    // A is transposed far away; the sub follows the played note (A 440 with 2 semitones of
    // bend) only.
    const float base = basePitch (67.0f, 2.0f, 0.0f, 0.0f);
    const float pitchA = oscAPitch (base, 2.0f, 7.0f, 35.0f, 0.1f);
    // An increment more than 4 times the base puts A over two octaves above the played note, so a
    // sub that followed A would be clearly wrong.
    ASSERT_GT (pitchToIncrement (pitchA, rate), 4.0f * pitchToIncrement (base, rate));

    for (const auto& c : { SubCase { 0, 220.0 }, SubCase { 1, 110.0 } })
    {
        SCOPED_TRACE ("sub choice " + std::to_string (c.choice));
        SubOscillator sub;
        // The sub runs for one second at a fixed increment, and its frequency is taken from the
        // zero crossings.
        const float increment = pitchToIncrement (subPitch (base, c.choice), rate);
        std::vector<float> out ((size_t) rate);

        for (auto& y : out)
            y = sub.process (increment, false);

        EXPECT_NEAR (measure::crossingFrequency (out, rate), c.expectedHz, 0.01) << "sub sine frequency (Hz)";
    }
}

// A B pitch derived from A through a ratio keeps that ratio whatever A's octave, semitones and
// fine tuning are. B's own fine tuning multiplies on top, so 25 cents gives 2 · 2^(25/1200).
TEST (OscillatorPitch, RatioKeepsBLockedToATuning)
{
    struct RatioCase
    {
        int choice;
        float octaveA, semiA, fineA, fineB;
        double expected; // frequency ratio B / A
    };

    // Choice 4 gives 2, choice 1 gives 0.5, choice 3 gives 1.5 and choice 10 gives 8.
    const RatioCase cases[] = {
        { 4, 0, 0, 0, 0, 2.0 },
        { 4, -2, 5, -37, 0, 2.0 },
        { 4, 3, -12, 99, 0, 2.0 },
        { 4, 1, 7, 12, 25, 2.0 * std::exp2 (25.0 / 1200.0) },
        { 1, -1, 3, 0, 0, 0.5 },
        { 3, 0, 0, 0, 0, 1.5 },
        { 10, -3, 0, 0, 0, 8.0 },
    };

    const float base = basePitch (48.0f, -1.0f, 0.13f, 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ratio choice " + std::to_string (c.choice) + ", A " + std::to_string (c.octaveA) + " oct "
                      + std::to_string (c.semiA) + " st " + std::to_string (c.fineA) + " ct, B fine " + std::to_string (c.fineB));
        const float pitchA = oscAPitch (base, c.octaveA, c.semiA, c.fineA, 0.0f);
        const float pitchB = oscBRatioPitch (pitchA, 0.0f, oscBRatio (c.choice), c.fineB, 0.0f);
        // The rate cancels in the ratio of two increments, so this is the frequency ratio; the
        // tolerance is relative.
        const double ratio = (double) pitchToIncrement (pitchB, rate) / pitchToIncrement (pitchA, rate);
        EXPECT_NEAR (ratio, c.expected, 1.0e-5 * c.expected) << "B increment over A increment";
    }

    // In FREE mode B's 1 octave and 7 semitones are 19 semitones above the base, about 3.0 times
    // its increment.
    EXPECT_EQ (oscBRatio (0), 0.0f) << "FREE has no ratio";
    EXPECT_NEAR (pitchToIncrement (oscBFreePitch (base, 1.0f, 7.0f, 0.0f, 0.0f), rate) / pitchToIncrement (base, rate),
                 std::exp2 (19.0 / 12.0), 1.0e-5)
        << "FREE B uses its own octave and semitones";
}

// Pitch 69 maps to 440 Hz and 81 maps to 880 Hz. A pitch far too high is clamped to an increment
// of 0.45, and a pitch far too low must not give a negative increment.
TEST (OscillatorPitch, IncrementIsConcertPitchOverRateClampedToPoint45)
{
    EXPECT_NEAR (pitchToIncrement (69.0f, rate), 440.0 / rate, 1.0e-9);
    EXPECT_NEAR (pitchToIncrement (81.0f, 48000.0), 880.0 / 48000.0, 1.0e-9);
    EXPECT_EQ (pitchToIncrement (200.0f, rate), 0.45f);
    EXPECT_GE (pitchToIncrement (-200.0f, rate), 0.0f);
}

TEST (NoiseSource, ColourShapesTheSpectrumAroundTheOnePoleAt900Hz)
{
    constexpr size_t segment = 16384;
    constexpr size_t numSegments = 25;
    // This is the one-pole coefficient for 900 Hz at 96 kHz: 1 − e^(−2π·900/96000) ≈ 0.057.
    const double k = 1.0 - std::exp (-2.0 * std::numbers::pi * 900.0 / rate);

    // Expected gain of the colour blend: the one-pole low-pass L, then
    // 2c + 2.5 (1 - 2c) L below colour 0.5 and 1 - (2c - 1) L above.
    const auto expectedDb = [k] (double colour, double hz)
    {
        // z1 is e^(−jω), one sample of delay at the tested frequency.
        const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * hz / rate);
        // The low-pass y = k·x + (1 − k)·y[−1] has this response, which equals 1 at DC.
        const auto low = k / (1.0 - (1.0 - k) * z1);
        // Colour 0 gives 2.5·L, a boosted low-pass; colour 0.5 gives exactly 1, white noise;
        // colour 1 gives 1 − L, a high-pass.
        const auto h = colour < 0.5 ? 2.0 * colour + 2.5 * (1.0 - 2.0 * colour) * low : 1.0 - (2.0 * colour - 1.0) * low;
        return 20.0 * std::log10 (std::abs (h));
    };

    for (float colour : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE ("colour " + std::to_string (colour));
        NoiseSource noise;
        noise.setSampleRate (rate);
        noise.setColour (colour);
        TestRandom random;

        // There are 25 segments of 16384 samples, each sample uniform in [−1, 1).
        std::vector<float> in (segment * numSegments), out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            in[i] = 2.0f * random.nextFloat() - 1.0f;
            out[i] = noise.process (in[i]);
        }

        // At colour 0.5 the input must pass through bit for bit, not just approximately.
        if (std::abs (colour - 0.5f) < 1.0e-6f)
        {
            EXPECT_EQ (in, out) << "colour 0.5 is the white noise itself";
        }

        // Averaged spectra of output and input; their ratio is the filter's gain.
        std::vector<double> inPower (segment / 2 + 1), outPower (segment / 2 + 1);
        // Summing power over 25 segments lowers the variance. Dividing output by input in the same
        // bin cancels the input's own random ripple, which leaves the filter's gain.
        for (size_t s = 0; s < numSegments; ++s)
        {
            const auto inSegment = measure::powerSpectrum (in.data() + s * segment, segment);
            const auto outSegment = measure::powerSpectrum (out.data() + s * segment, segment);
            for (size_t b = 0; b < inSegment.size(); ++b)
            {
                inPower[b] += inSegment[b];
                outPower[b] += outSegment[b];
            }
        }

        std::cout << "[ noise    ] colour " << colour << ":";

        for (double hz : { 200.0, 900.0, 3000.0, 12000.0, 40000.0 })
        {
            // The nearest bin is used, and the expectation is computed at that bin's centre. For
            // example, 900 Hz gives 900/96000·16384 = 153.6, which rounds to bin 154 at about
            // 902.3 Hz.
            const auto bin = (size_t) std::lround (hz / rate * segment);
            double i = 0.0, o = 0.0;
            // Summing three neighbouring bins steadies the estimate. At 40 kHz the top bin used is
            // 6828, well below the last bin at 8192.
            for (size_t b = bin - 1; b <= bin + 1; ++b)
            {
                i += inPower[b];
                o += outPower[b];
            }

            const double binHz = (double) bin * rate / segment;
            std::cout << "  " << std::lround (binHz) << " Hz " << measure::powerDb (o / i) << " dB ("
                      << expectedDb (colour, binHz) << ")";
            EXPECT_NEAR (measure::powerDb (o / i), expectedDb (colour, binHz), 0.25) << "gain at " << binHz << " Hz (dB)";
        }

        std::cout << "\n";
    }
}

// With sync on, each wrap of A restarts B. Even at non-integer ratios, B's spectrum should then
// hold only harmonics of A, and the sync step must be band-limited like any other edge.
TEST (OscillatorSection, HardSyncRestartsBAtEveryAWrapAndIsCorrected)
{
    struct SyncCase
    {
        const char* name;
        double hz;
        double ratio;
        float shapeB;
        float pulseWidthB;
    };

    const double octaveAndFifth = std::exp2 (19.0 / 12.0);
    const SyncCase cases[] = {
        { "saw, octave and a fifth", 1000.0, octaveAndFifth, sawShape, 0.5f },
        { "saw, octave and a fifth", 2000.0, octaveAndFifth, sawShape, 0.5f },
        { "saw, octave and a fifth", 4000.0, octaveAndFifth, sawShape, 0.5f },
        { "square, octave and a fifth", 2000.0, octaveAndFifth, 1.0f, 0.5f },
        { "saw, x2.4", 2000.0, 2.4, sawShape, 0.5f },
        { "square, x2.4", 4000.0, 2.4, 1.0f, 0.5f },
        // The pulse edge falls inside the part of the sample after the reset.
        { "pulse 0.03, x2.4", 4000.0, 2.4, 1.0f, 0.03f },
    };

    for (const auto& c : cases)
    {
        // The measure helpers move A to a measurement bin near the requested frequency.
        const int k0 = measure::cleanFundamentalBin (c.hz);
        const float incrementA = measure::incrementForBin (k0);
        const std::string label = std::string (c.name) + " over A at " + std::to_string (k0 * measure::aliasBinHz) + " Hz";
        SCOPED_TRACE (label);

        OscillatorSection osc;
        osc.oscB.setShape (c.shapeB);
        osc.oscB.setPulseWidth (c.pulseWidthB);
        osc.controls.incrementA = incrementA;
        // The ratios 2^(19/12) and 2.4 are not whole numbers, so a B that was not synced would add
        // partials that are not harmonics of A.
        osc.controls.incrementB = (float) (incrementA * c.ratio);
        osc.controls.levelB = 1.0f;
        osc.controls.syncOn = true;
        osc.updateTickFlags();
        // A's level is never set and only B's output is read. updateTickFlags must still mark A to
        // run, because B's resets come from A's wraps.
        ASSERT_TRUE (osc.controls.tickA) << "A runs silently to drive the sync";
        osc.startFresh (0.2f, 0.7f, {}, {});

        // Each call yields the corrected B sample together with B's naive value, so one run
        // measures both.
        const auto figures = measure::measureAlias ([&]
                                                    {
                                                        const float y = osc.process (0.0f).b;
                                                        return std::pair { y, osc.oscB.getNaiveValue() };
                                                    },
                                                    k0);

        std::cout << "[ sync     ] " << label << ": naive " << figures.naiveDb << " dB, corrected " << figures.correctedDb
                  << " dB, improvement " << figures.improvementDb() << " dB\n";

        // B's own frequency would show as non-harmonic energy near 0 dB if it ran free.
        EXPECT_LT (figures.correctedDb, -60.0) << "non-harmonic energy of the synced B (dB)";
        // The corrected output must carry at least 30 dB less alias energy than the naive one.
        EXPECT_GE (figures.improvementDb(), 30.0) << "alias energy 0-20 kHz, corrected against naive";
    }
}

// Here β = 2π·0.25 = π/2, so the carrier keeps |J0(π/2)| ≈ 0.472 and the first sidebands are about
// 0.567.
TEST (OscillatorSection, PhaseModulationGivesBesselSidebands)
{
    // A sine carrier phase-modulated by a sine with depth D cycles has sidebands at
    // carrier ± n·modulator of amplitude |J_n(2πD)|.
    constexpr double carrierHz = 3000.0, modulatorHz = 500.0;
    constexpr float depth = 0.25f;
    const double beta = 2.0 * std::numbers::pi * depth;

    for (bool aModulatesB : { true, false })
    {
        SCOPED_TRACE (aModulatesB ? "FM A>B" : "FM B>A");
        OscillatorSection osc;
        osc.oscA.setShape (0.0f);
        osc.oscB.setShape (0.0f);
        // Both directions use the same carrier and modulator frequencies, with the roles of A and
        // B swapped.
        osc.controls.incrementA = incrementOf (aModulatesB ? modulatorHz : carrierHz);
        osc.controls.incrementB = incrementOf (aModulatesB ? carrierHz : modulatorHz);
        (aModulatesB ? osc.controls.levelB : osc.controls.levelA) = 1.0f;
        (aModulatesB ? osc.controls.fmAToB : osc.controls.fmBToA) = depth;
        osc.updateTickFlags();
        osc.startFresh (0.0f, 0.0f, {}, {});

        std::vector<float> out (48000);
        for (auto& y : out)
        {
            const auto layers = osc.process (0.0f);
            y = aModulatesB ? layers.b : layers.a;
            ASSERT_EQ (aModulatesB ? layers.a : layers.b, 0.0f) << "the modulator is not heard";
        }

        for (int n = -3; n <= 3; ++n)
        {
            // Sidebands n = −3 to 3 fall at 1500 to 4500 Hz in steps of 500 Hz, with an absolute
            // tolerance of 0.005.
            const double measured = measure::amplitudeAt (out, (carrierHz + n * modulatorHz) / rate);
            EXPECT_NEAR (measured, std::abs (std::cyl_bessel_j ((double) std::abs (n), beta)), 0.005)
                << "amplitude of sideband " << n;
        }
    }
}

TEST (OscillatorSection, FeedbackTurnsASineIntoTheKeplerSeries)
{
    // y = sin(θ + βy) has harmonics 2 J_n(nβ) / (nβ); the oscillator feeds back the mean of
    // its last two naive values, close to that at a low pitch.
    constexpr double hz = 93.75;
    constexpr float feedback = 0.1f;
    // β = 0.2π ≈ 0.628.
    const double beta = 2.0 * std::numbers::pi * feedback;

    OscillatorSection osc;
    osc.oscA.setShape (0.0f);
    osc.controls.incrementA = incrementOf (hz);
    osc.controls.levelA = 1.0f;
    osc.controls.feedbackA = feedback;
    osc.updateTickFlags();
    osc.startFresh (0.0f, 0.0f, {}, {});

    std::vector<float> out (96000);
    for (auto& y : out)
        y = osc.process (0.0f).a;

    const double first = measure::amplitudeAt (out, hz / rate);

    for (int n = 1; n <= 4; ++n)
    {
        // The tolerance is 1% plus a small absolute term, so the tiny higher harmonics are not
        // judged on noise.
        const double expected = 2.0 * std::abs (std::cyl_bessel_j ((double) n, n * beta)) / (n * beta);
        EXPECT_NEAR (measure::amplitudeAt (out, n * hz / rate), expected, 0.01 * expected + 1.0e-4) << "harmonic " << n;
    }

    // The fundamental also gets an absolute check: 2·J1(β)/β ≈ 0.952.
    EXPECT_NEAR (first, 2.0 * std::cyl_bessel_j (1.0, beta) / beta, 0.01);
}

TEST (OscillatorSection, SubAndNoiseGoToTheirChosenLayers)
{
    constexpr float subLevel = 0.5f, noiseLevel = 0.5f;
    // A sine of peak 0.5 has an RMS of about 0.354; uniform noise of peak 0.5 has an RMS of 0.5/√3
    // ≈ 0.289.
    const double subRms = subLevel / std::sqrt (2.0);
    const double noiseRms = noiseLevel / std::sqrt (3.0);

    for (bool subToB : { false, true })
    {
        for (bool noiseToB : { false, true })
        {
            SCOPED_TRACE (std::string (subToB ? "SUB > B" : "SUB > A") + ", " + (noiseToB ? "NOISE > B" : "NOISE > A"));
            OscillatorSection osc;
            osc.controls.incrementSub = incrementOf (110.0);
            osc.controls.levelSub = subLevel;
            osc.controls.levelNoise = noiseLevel;
            osc.controls.subToB = subToB;
            osc.controls.noiseToB = noiseToB;
            osc.updateTickFlags();
            osc.startFresh (0.0f, 0.0f, {}, {});
            TestRandom random;

            std::vector<float> a (96000), b (96000);
            for (size_t i = 0; i < a.size(); ++i)
            {
                // Unlike the other tests, this one gives process the random source instead of 0.
                const auto layers = osc.process (random);
                a[i] = layers.a;
                b[i] = layers.b;
            }

            // Uncorrelated sources add in power. A layer carrying both has an RMS of hypot(0.354,
            // 0.289) ≈ 0.456, and a layer carrying neither has 0.
            const double expectedA = std::hypot (subToB ? 0.0 : subRms, noiseToB ? 0.0 : noiseRms);
            const double expectedB = std::hypot (subToB ? subRms : 0.0, noiseToB ? noiseRms : 0.0);
            EXPECT_NEAR (measure::rms (a), expectedA, 0.01) << "layer A RMS";
            EXPECT_NEAR (measure::rms (b), expectedB, 0.01) << "layer B RMS";
        }
    }
}

TEST (OscillatorSection, FreshStartClearsPendingCorrectionsAndRestartsPhases)
{
    OscillatorSection osc;
    osc.oscA.setShape (sawShape);
    osc.controls.incrementA = incrementOf (300.0);
    osc.controls.levelA = 1.0f;
    osc.controls.incrementSub = incrementOf (200.0);
    osc.controls.levelSub = 0.5f;
    osc.controls.subToB = true;
    osc.updateTickFlags();

    TestRandom random;
    osc.startFresh (random);
    // 1001 samples of a first note leave phases and pending corrections inside the section for the
    // restart to clear.
    for (int i = 0; i < 1001; ++i)
        osc.process (0.0f);

    // The same draws the section makes: A's phase comes first.
    TestRandom replay = random;
    const float phaseA = replay.nextFloat();
    const float phaseB = replay.nextFloat();
    osc.startFresh (random);

    for (int n = 0; n < MorphOscillator::latencySamples; ++n)
    {
        const auto layers = osc.process (0.0f);
        // A's output is delayed by latencySamples, so anything non-zero here could only be left
        // over from the first note.
        EXPECT_EQ (layers.a, 0.0f) << "sample " << n << ": nothing left of the previous note in the correction ring";
        // The sub is not delayed: output n already shows phase (n + 1)·increment, so the sub
        // advances before it is read.
        EXPECT_NEAR (layers.b, 0.5 * std::sin (2.0 * std::numbers::pi * (n + 1) * osc.controls.incrementSub), 1.0e-6)
            << "sample " << n << ": the sub restarts at phase 0";
    }

    // The fifth output is the first naive sample, one increment on from the drawn phase.
    const double firstPhase = phaseA + osc.controls.incrementA;
    // The drawn phase must be more than 5 increments from the saw's wrap, or a band-limiting
    // residual would move the first sample away from 2x − 1.
    ASSERT_GT (firstPhase, 5.0 * osc.controls.incrementA) << "test setup: no edge near the start";
    ASSERT_LT (firstPhase, 1.0 - 5.0 * osc.controls.incrementA) << "test setup: no edge near the start";
    EXPECT_NEAR (osc.process (0.0f).a, 2.0 * firstPhase - 1.0, 1.0e-5) << "first corrected sample starts from the drawn phase";

    // If the two draws were the same, A and B would start locked together.
    EXPECT_NE (phaseA, phaseB) << "A and B draw independent phases";
}
} // namespace
