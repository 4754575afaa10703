#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn
{
/** Stereo reverb: a pre-delay and four series all-pass diffusers feed a feedback delay network
    of eight modulated lines (linear interpolation) mixed by an 8 x 8 Hadamard matrix, each line
    with a one-pole damping filter and the gain that gives a 60 dB decay in `decaySeconds`.

    Six characters (HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD) set line lengths, diffusion,
    modulation depth, damping and the decay limit; SPRING adds an all-pass chirp chain and a
    band-passed output, SHIMMER feeds an octave-up copy of its output back into its input.
    FREEZE stops input, damping and decay so the tank holds its content; once the size has
    settled the frozen lines are read at whole samples, so no interpolation dulls the held
    tail. Size glides at about 2 Hz. Runs at the host rate and adds its output, times `mix`,
    into the caller's buffers. */
class SpaceReverb
{
public:
    enum Type : int
    {
        hall = 0,
        room,
        plate,
        spring,
        shimmer,
        cloud
    };

    struct Params
    {
        float size = 0.5f;         // 0..1
        float decaySeconds = 3.0f; // limited to 0.2 .. the character's maximum
        float damping = 0.4f;      // 0..1
        float preDelayMs = 20.0f;  // 0..250
        bool freeze = false;
        float mix = 0.0f;          // output level
        int type = 0;              // Type, 0..5
    };

    /** Sizes every line for `sampleRate` (<= 0 counts as 44100), then resets. */
    void prepare (double sampleRate, int blockSize);

    /** Clears every line, index, filter state and phase; the smoothed size keeps its value. */
    void reset() noexcept;

    /** Adds the reverb of `inL`/`inR` (null reads as silence) into `outL`/`outR`.
        Does nothing before `prepare`. A type change clears the reverb first. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const Params& params) noexcept;

private:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;
    static constexpr int numSpringStages = 12;

    void setCharacter (int32_t type) noexcept;
    float lineGain (std::size_t line, float exponent) noexcept;
    float springChain (float x) noexcept;
    float shimmerFeedback() noexcept;

    double rate = 44100.0;

    std::vector<float> preDelay;
    int32_t preIndex = 0;

    std::array<std::vector<float>, numDiffusers> diffusers;
    std::array<int32_t, numDiffusers> diffuserIndex {};
    std::array<int32_t, numDiffusers> diffuserLength {};

    std::array<std::vector<float>, numLines> lines;
    std::array<int32_t, numLines> lineIndex {};
    std::array<float, numLines> dampState {};
    std::array<float, numLines> gainExponent {}; // each line's last gain exponent and its exp
    std::array<float, numLines> gain { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    double modPhase = 0.0;
    float smoothedSize = 0.5f;

    std::array<float, numSpringStages> springIn {};
    std::array<float, numSpringStages> springOut {};
    float springTop = 0.0f;    // low-pass at 4200 Hz
    float springBottom = 0.0f; // low-pass at 180 Hz of the above

    std::vector<float> shimmerLine;
    int32_t shimmerIndex = 0;
    double shimmerPhase = 0.0;
    float lastMono = 0.0f;
    float shimmerLow = 0.0f;

    int32_t currentType = hall;

    // Derived from the rate in prepare.
    std::array<double, numLines> lineBaseSamples {};
    float sizeGlide = 0.0f;
    float springTopCoeff = 0.0f;
    float springBottomCoeff = 0.0f;
    float shimmerLowCoeff = 0.0f;
    double shimmerWindow = 1.0;

    // Derived from the rate and character in setCharacter, and from the decay and pre-delay
    // when those change, so that a one-sample call costs no divisions.
    struct Coefficients
    {
        double modStep = 0.0;        // modulation cycles per sample
        float decayPerSample = 0.0f; // natural log of the line gain per sample of delay
        int32_t preSamples = 0;
    };

    Coefficients coeffs;
    float decayKeySeconds = 0.0f; // the limited decay and the pre-delay they were made for
    float preKeyMs = 0.0f;
    bool decayStale = true, preStale = true;
};
} // namespace vorn
