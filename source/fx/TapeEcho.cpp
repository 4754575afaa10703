/*
 * Runs a stereo feedback delay whose character table sets the delay glide, wow and flutter, tone
 * cap, filter poles, high-pass corner and drive. prepare sizes both lines, setCharacter turns the
 * current character into per-sample coefficients, and reset clears the state. process clamps the
 * type and restarts on a change, and rebuilds the tone and wow coefficients only when their
 * limited values change. Then, for each sample, it glides the delay, reads one tap or two reverse
 * heads, filters the tap, and scales and clips it as feedback. It writes that with the input at
 * the shared write index and adds the echo into the outputs.
 */
#include "fx/TapeEcho.h"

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
struct Character
{
    double glideSeconds; // time constant of the delay smoother
    double wowDepth;     // scales the wow knob; 0 reads the line unmodulated
    double wowHz;
    // Caps the tone knob before the 200..16000 limit is applied, so BUCKET turns a 12000 Hz
    // setting into 3000 Hz.
    float toneCapHz;
    bool twoTonePoles;
    double highPassHz;
    float drive;
};

// TAPE, DIGITAL, BUCKET, REVERSE. DIGITAL's drive only applies above unity feedback.
constexpr Character characters[] = {
    { 0.12, 1.0, 0.55, 16000.0f, false, 90.0, 1.1f },
    { 0.01, 0.0, 0.55, 16000.0f, false, 30.0, 1.1f },
    { 0.12, 0.35, 0.9, 3000.0f, true, 140.0, 1.8f },
    { 0.12, 0.0, 0.55, 16000.0f, false, 90.0, 1.1f },
};

constexpr double lineSeconds = 4.0;
constexpr int lineGuard = 16;     // extra samples past the longest delay
constexpr int readMargin = 8;     // the longest delay stays this far from the write index
constexpr double wowSamplesPerRate = 0.0035;
constexpr double flutterSamplesPerRate = 0.0006;
constexpr double flutterHz = 6.3;
// Shortest reverse sweep in samples, so the reverse phase steps by at most 1/64 per sample.
constexpr double minReverseHead = 64.0;
constexpr float maxFeedback = 1.05f;
constexpr float digitalClip = 2.0f;
constexpr double twoPi = 2.0 * std::numbers::pi;

// Clamps like std::clamp, but a NaN lands on the low end instead of passing through.
template <typename T>
T limit (T x, T low, T high) noexcept
{
    return x > low ? (x < high ? x : high) : low;
}

// Compares exact bit patterns, so any change to a limited parameter, even in its last bit,
// rebuilds the matching coefficients.
inline bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b);
}

// Subtracts one only once, so it relies on the phase and its step each staying below 1.
inline double wrapUnit (double phase) noexcept
{
    return phase >= 1.0 ? phase - 1.0 : phase;
}
} // namespace

void TapeEcho::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto length = static_cast<size_t> (lineSeconds * rate) + lineGuard;
    lineL.resize (length);
    lineR.resize (length);
    // Must follow the resize, since maxRead and maxDelay come from the line length; lastType keeps
    // the current character across a new rate.
    setCharacter (lastType);
    reset();
}

void TapeEcho::reset() noexcept
{
    std::fill (lineL.begin(), lineL.end(), 0.0f);
    std::fill (lineR.begin(), lineR.end(), 0.0f);
    writeIndex = 0;
    smoothedDelay = 0.0;
    wowPhase = flutterPhase = reversePhase = 0.0;
    toneL = toneR = highL = highR = tone2L = tone2R = 0.0f;
}

void TapeEcho::setCharacter (int32_t type) noexcept
{
    const auto& character = characters[type];
    const double lengthD = static_cast<double> (lineL.size());
    coeffs.maxRead = lengthD - readMargin;
    // REVERSE halves the limit because its heads reach 2 * head + 1 samples back: at 48 kHz
    // maxDelay is 96000, so the far end is 192001, still inside maxRead 192008.
    coeffs.maxDelay = std::max (1.0, type == reverse ? 0.5 * lengthD - readMargin : coeffs.maxRead);
    // One-pole step for a 0.12 s time constant at 48 kHz: 1 - exp(-1 / 5760) is about 0.000174 per
    // sample.
    coeffs.glide = 1.0 - std::exp (-1.0 / (character.glideSeconds * rate));
    coeffs.highPass = static_cast<float> (1.0 - std::exp (-twoPi * character.highPassHz / rate));
    coeffs.wowStep = character.wowHz / rate;
    coeffs.flutterStep = flutterHz / rate;
    toneStale = wowStale = true;
}

void TapeEcho::process (const float* inL, const float* inR, float* outL, float* outR, int numSamples, const Params& params) noexcept
{
    if (lineL.empty() || outL == nullptr || outR == nullptr || numSamples <= 0)
        return;

    const int32_t type = std::clamp (params.type, static_cast<int32_t> (tape), static_cast<int32_t> (reverse));
    if (type != lastType)
    {
        // Switching character restarts from silence rather than reinterpreting old repeats.
        lastType = type;
        reset();
        setCharacter (type);
    }

    const auto& character = characters[type];
    const auto length = static_cast<int32_t> (lineL.size());
    const double lengthD = static_cast<double> (length);
    const double target = limit (params.delaySamples, 1.0, coeffs.maxDelay);
    // smoothedDelay is zero after reset, so the first block starts at the target rather than
    // gliding up from no delay.
    if (smoothedDelay <= 0.0)
        smoothedDelay = target;

    const float toneHz = limit (std::min (params.toneHz, character.toneCapHz), 200.0f, 16000.0f);
    if (toneStale || ! sameBits (toneHz, toneKeyHz))
    {
        toneKeyHz = toneHz;
        coeffs.tone = static_cast<float> (1.0 - std::exp (-twoPi * toneHz / rate));
        toneStale = false;
    }

    const float wow = limit (params.wow, 0.0f, 1.0f);
    if (wowStale || ! sameBits (wow, wowKey))
    {
        wowKey = wow;
        const double wowDepth = character.wowDepth * static_cast<double> (wow);
        // Full wow in TAPE at 48 kHz swings the delay by 168 samples of wow and 28.8 of flutter;
        // BUCKET's 0.35 depth gives 58.8 and 10.08.
        coeffs.wowSamples = wowSamplesPerRate * rate * wowDepth;
        coeffs.flutterSamples = flutterSamplesPerRate * rate * wowDepth;
        wowStale = false;
    }
    const bool modulated = character.wowDepth > 0.0 && wow > 0.0f;

    const float feedback = limit (params.feedback, 0.0f, maxFeedback);
    // DIGITAL clips hard at plus or minus 2 up to unity feedback and switches to the drive curve
    // above it.
    const bool hardClip = type == digital && feedback <= 1.0f;
    const float drive = character.drive;
    const bool twoPoles = character.twoTonePoles;
    // BUCKET sends the filtered, high-passed repeat to the output, while the other characters send
    // the raw tap.
    const bool filteredOut = type == bucket;
    const float level = params.level;

    // A local copy, so the line writes cannot make the compiler reload it every sample.
    const Coefficients c = coeffs;

    for (int n = 0; n < numSamples; ++n)
    {
        smoothedDelay += (target - smoothedDelay) * c.glide;
        const double write = static_cast<double> (writeIndex);

        float tapL = 0.0f, tapR = 0.0f;
        if (type != reverse)
        {
            double delay = smoothedDelay;
            if (modulated)
                delay += c.wowSamples * std::sin (twoPi * wowPhase) + c.flutterSamples * std::sin (twoPi * flutterPhase);

            // Modulation can push the delay outside 1..maxRead, so it is clamped again; since
            // maxRead is below the length, adding one length brings any negative position back
            // into the line.
            double position = write - std::clamp (delay, 1.0, c.maxRead);
            if (position < 0.0)
                position += lengthD;

            tapL = readCubic (lineL, position);
            tapR = readCubic (lineR, position);
        }
        else
        {
            // Two heads half a cycle apart sweep backwards through the line, each faded in
            // and out by a triangle so their sum stays level.
            const double head = std::max (smoothedDelay, minReverseHead);
            for (const double q : { reversePhase, wrapUnit (reversePhase + 0.5) })
            {
                // The delay grows by 2 samples per sample while the write index moves by 1, so
                // each head plays the line backwards at normal speed over head samples.
                double position = write - std::clamp (2.0 * head * q + 1.0, 1.0, c.maxRead);
                if (position < 0.0)
                    position += lengthD;

                // Triangle weights of heads half a cycle apart add to 1: at q = 0.2 they are 0.4
                // and 0.6.
                const auto weight = static_cast<float> (1.0 - std::abs (2.0 * q - 1.0));
                tapL += weight * readCubic (lineL, position);
                tapR += weight * readCubic (lineR, position);
            }
            reversePhase = wrapUnit (reversePhase + 1.0 / head);
        }

        toneL = flushTiny (toneL + (tapL - toneL) * c.tone);
        toneR = flushTiny (toneR + (tapR - toneR) * c.tone);
        float filteredL = toneL, filteredR = toneR;
        if (twoPoles)
        {
            tone2L = flushTiny (tone2L + (toneL - tone2L) * c.tone);
            tone2R = flushTiny (tone2R + (toneR - tone2R) * c.tone);
            filteredL = tone2L;
            filteredR = tone2R;
        }

        // highL follows the lows below the character's high-pass corner, so subtracting it leaves
        // only the part of the repeat above that corner.
        highL = flushTiny (highL + (filteredL - highL) * c.highPass);
        highR = flushTiny (highR + (filteredR - highR) * c.highPass);
        const float fbInL = filteredL - highL;
        const float fbInR = filteredR - highR;

        const float yL = feedback * fbInL;
        const float yR = feedback * fbInR;
        const float fbL = hardClip ? std::clamp (yL, -digitalClip, digitalClip) : sat (yL * drive) / drive;
        const float fbR = hardClip ? std::clamp (yR, -digitalClip, digitalClip) : sat (yR * drive) / drive;

        const float xL = inL != nullptr ? inL[n] : 0.0f;
        const float xR = inR != nullptr ? inR[n] : 0.0f;
        const auto w = static_cast<size_t> (writeIndex);
        if (params.pingPong)
        {
            // A mono sum enters on the left and every repeat crosses to the other side.
            lineL[w] = flushTiny (0.5f * (xL + xR) + fbR);
            lineR[w] = flushTiny (fbL);
        }
        else
        {
            lineL[w] = flushTiny (xL + fbL);
            lineR[w] = flushTiny (xR + fbR);
        }

        outL[n] += flushTiny (level * (filteredOut ? fbInL : tapL));
        outR[n] += flushTiny (level * (filteredOut ? fbInR : tapR));

        if (++writeIndex >= length)
            writeIndex = 0;
        wowPhase = wrapUnit (wowPhase + c.wowStep);
        flutterPhase = wrapUnit (flutterPhase + c.flutterStep);
    }
}
} // namespace vorn
