#pragma once

#include "engine/PolyphaseHalfband.h"

#include <array>

namespace vorn::poly
{
/** The end of the chain: GLUE (bus compressor), TAPE, TILT, smoothed VOLUME and a soft clip
    that approaches but never reaches full scale.

    GLUE: peak detector (10 ms attack, 150 ms release), 4:1 above -6 .. -30 dB with up to
    +9 dB makeup. TAPE: soft clipper with drive 1 .. 4, at twice the rate with antiderivative
    anti-aliasing (a few samples of half-band group delay while it is on). TILT: +-6 dB
    shelving around a one-pole split at 800 Hz. VOLUME: linear gain 0 .. 2 through a 20 Hz
    one-pole smoother. */
class MasterSection
{
public:
    struct Params
    {
        float glue = 0.0f;
        float tape = 0.0f;
        float tilt = 0.5f;
        float volume = 1.0f;
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const Params& params) noexcept;

private:
    float attackStep = 0.0f, releaseStep = 0.0f, tiltStep = 0.0f;
    double volumeStep = 0.0;

    /** One channel's TAPE at twice the rate. */
    struct Tape
    {
        HalfbandUpsampler<halfband::steep> up;
        HalfbandDownsampler<halfband::steep> down;
        float previous = 0.0f; // the last input at twice the rate, before the drive

        float process (float x, float drive) noexcept;
        void start (float x, float drive) noexcept;
        void tidy() noexcept;
    };

    float envelope = 0.0f;
    std::array<Tape, 2> tapes;
    bool tapeRunning = false;
    float clipInput[2] {}; // the soft clip's last inputs
    float tiltLow[2] {};
    // Double, so the glide keeps moving until it is close enough to land on its target.
    double volume = 1.0;
};
} // namespace vorn::poly
