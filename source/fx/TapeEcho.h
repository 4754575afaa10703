#pragma once

#include <cstdint>
#include <vector>

namespace vorn
{
/** Stereo feedback echo with four characters (TAPE, DIGITAL, BUCKET, REVERSE).

    Two delay lines of 4 s share one write index and are read with 4-point Catmull-Rom
    interpolation. The delay time glides towards its target with a one-pole smoother and, in
    TAPE and BUCKET, is modulated by wow (0.55 / 0.9 Hz) and flutter (6.3 Hz). Each repeat is
    darkened by a one-pole low-pass (two in BUCKET, capped at 3 kHz), thinned by a one-pole
    high-pass and soft-clipped before it is written back. REVERSE reads through two
    crossfaded heads that sweep backwards through the line. Runs at the host rate; delay in
    samples, tone in Hz. The echo, times `level`, is added into the caller's buffers. */
class TapeEcho
{
public:
    enum Type : int
    {
        tape = 0,
        digital,
        bucket,
        reverse
    };

    struct Params
    {
        double delaySamples = 0.0; // limited to 1 .. line length - 8 (half of that for REVERSE)
        float feedback = 0.0f;     // 0 .. 1.05
        float toneHz = 12000.0f;   // limited to 200 .. 16000
        float wow = 0.0f;          // 0 .. 1
        bool pingPong = false;
        float level = 0.0f;        // output level
        int type = 0;              // Type, 0..3
    };

    /** Sets the rate (<= 0 counts as 44100), sizes both lines to 4 s + 16 samples, then resets. */
    void prepare (double sampleRate);

    /** Clears both lines, the write index, the delay smoother, the phases and the filter states. */
    void reset() noexcept;

    /** Adds the echo of `inL`/`inR` (null reads as silence) into `outL`/`outR`.
        Does nothing before `prepare`. A type change clears the echo first. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const Params& params) noexcept;

private:
    void setCharacter (int32_t type) noexcept;

    double rate = 44100.0;
    std::vector<float> lineL, lineR;
    int32_t writeIndex = 0;
    double smoothedDelay = 0.0; // samples; 0 until the first call sets it
    double wowPhase = 0.0, flutterPhase = 0.0;
    float toneL = 0.0f, toneR = 0.0f;
    float highL = 0.0f, highR = 0.0f; // low-passed signal that the high-pass subtracts
    float tone2L = 0.0f, tone2R = 0.0f;
    double reversePhase = 0.0;
    int32_t lastType = tape;

    // Derived from the rate, the line length and the character in setCharacter, and from the
    // tone and wow when those change, so that a one-sample call costs no exponentials.
    struct Coefficients
    {
        double glide = 0.0;                            // delay smoother step
        double maxRead = 0.0, maxDelay = 1.0;          // samples
        double wowStep = 0.0, flutterStep = 0.0;       // cycles per sample
        double wowSamples = 0.0, flutterSamples = 0.0; // modulation depths in samples
        float tone = 0.0f, highPass = 0.0f;            // one-pole steps
    };

    Coefficients coeffs;
    float toneKeyHz = 0.0f; // the limited tone and wow they were made for
    float wowKey = 0.0f;
    bool toneStale = true, wowStale = true;
};
} // namespace vorn
