/*
 * Turns the oscillator settings of both layers into a caption and a sampled picture of the wave
 * for each layer. `fromArray` unpacks the values in the order `params()` lists them, and `caption`
 * and `trace` then read only the resulting struct. `trace` walks two cycles of A and computes a
 * phase for each sample. That phase is bent by sync, B's ratio, cross-FM and feedback before
 * `naiveMorph` turns it into a sample.
 */
#include "ui/pages/WavePreview.h"

#include "engine/OscillatorPitch.h"
#include "patch/PolyParams.h"

#include <cmath>
#include <numbers>

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

constexpr float fmDepth = 1.5f;       // phase offset per unit of FM depth squared, in cycles
constexpr float feedbackDepth = 0.35f; // phase offset per unit of feedback
constexpr float closeToPure = 0.08f;   // how near a whole shape value counts as that shape
const char* const shapeNames[] = { "SINE", "TRI", "SAW", "SQUARE" };

// Wraps into [0, 1), negatives included: frac (-0.25) is 0.75, which keeps FM and feedback offsets
// below zero a valid phase.
float frac (float x) noexcept
{
    return x - std::floor (x);
}

// Pitch in semitones, with fine in cents: oct 1, semi 2, fine 50 gives 14.5.
float pitchA (const WaveSettings::Osc& a) noexcept
{
    return 12.0f * a.oct + a.semi + a.fine / 100.0f;
}

/** "x1.5", "x2", "x0.5": one decimal, then no trailing zero and no trailing point. */
juce::String ratioText (float ratio)
{
    // For example 2 gives "2.0", then "2.", then "2", while 1.5 stays "1.5".
    auto text = juce::String (ratio, 1);
    if (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

juce::String percent (float amount)
{
    return juce::String (juce::roundToInt (amount * 100.0f)) + "%";
}

juce::String shapeText (const WaveSettings::Osc& o)
{
    // Spreads shape over 0..3 so each whole value is one of the four names, e.g. shape 0.5 gives
    // 1.5.
    const float s = 3.0f * juce::jlimit (0.0f, 1.0f, o.shape);
    const int nearest = juce::roundToInt (s);
    juce::String text;
    if (std::abs (s - (float) nearest) <= closeToPure)
    {
        text = shapeNames[nearest];
    }
    else
    {
        // Clamping lower to 2 keeps lower + 1 inside the four names when s is 3. For s 1.5,
        // nearest is 2 and 0.5 away, so the text is "TRI > SAW".
        const int lower = std::min ((int) s, 2);
        text = juce::String (shapeNames[lower]) + " > " + shapeNames[lower + 1];
    }
    // Pulse width is shown once the mix is past halfway from saw to square and clearly off 0.5,
    // e.g. pw 0.7 gives "SQUARE 70%".
    if (s > 2.5f && std::abs (o.pw - 0.5f) > 0.02f)
        text << " " << percent (o.pw);
    return text;
}
} // namespace

const std::array<int, WaveSettings::count>& WaveSettings::params()
{
    // Positions 0-7 and 8-15 follow Osc's member order for A and B, and fromArray relies on
    // exactly this order.
    static const std::array<int, count> indices {
        osc_a_shape, osc_a_pw, osc_a_super, osc_a_detune, osc_a_on, osc_a_oct, osc_a_semi, osc_a_fine,
        osc_b_shape, osc_b_pw, osc_b_super, osc_b_detune, osc_b_on, osc_b_oct, osc_b_semi, osc_b_fine,
        osc_b_sync,  osc_b_fm, fm_b_a,      fm_feedback_a, fm_feedback_b, osc_b_ratio,
    };
    return indices;
}

WaveSettings WaveSettings::fromArray (const std::array<float, count>& v)
{
    WaveSettings s;
    s.a = { v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7] };
    s.b = { v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15] };
    s.sync = v[16];
    s.fmAB = v[17];
    s.fmBA = v[18];
    s.feedbackA = v[19];
    s.feedbackB = v[20];
    s.ratio = v[21];
    return s;
}

// Crossfades the two neighbouring shapes by the fraction of u. Shape 0.5 gives u 1.5, segment 1
// and half triangle plus half saw, while shape 1 gives u 3, segment 2 and upper 1, which is pure
// square. Pulse width is held to 0.03..0.97 so the square keeps both levels.
float naiveMorph (float shape, float pulseWidth, float x) noexcept
{
    const float u = 3.0f * juce::jlimit (0.0f, 1.0f, shape);
    const int segment = std::min ((int) u, 2);
    const float pw = juce::jlimit (0.03f, 0.97f, pulseWidth);

    const auto wave = [x, pw] (int which)
    {
        switch (which)
        {
            case 0: return std::sin (2.0f * std::numbers::pi_v<float> * x);
            case 1: return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
            case 2: return 2.0f * x - 1.0f;
            default: return x < pw ? 1.0f : -1.0f;
        }
    };

    const float upper = u - (float) segment;
    float value = 0.0f;
    if (upper < 1.0f)
        value += (1.0f - upper) * wave (segment);
    if (upper > 0.0f)
        value += upper * wave (segment + 1);
    return value;
}

float WaveSettings::ratioBToA() const noexcept
{
    const float pa = pitchA (a);
    const int choice = ratioChoice();
    // With no fixed ratio, B is tuned on its own, e.g. semi 7 against A at 0 gives 2^(7/12), about
    // 1.498. Otherwise B sits at A's pitch plus the ratio in semitones plus its own fine, so with
    // fine 0 the result is the ratio itself.
    const float pb = choice <= 0 ? 12.0f * b.oct + b.semi + b.fine / 100.0f
                                 : pa + 12.0f * std::log2 (oscBRatio (choice)) + b.fine / 100.0f;
    return std::exp2 ((pb - pa) / 12.0f);
}

bool WaveSettings::showsSuper (int layer) const noexcept
{
    // A counts as coupled when B modulates it. B counts as coupled when it is synced to A or
    // modulated by it.
    const bool coupled = layer == 0 ? fmBA > 0.0f : (isSynced() || fmAB > 0.0f);
    return osc (layer).super >= 0.5f && ! coupled && feedback (layer) <= 0.0f;
}

juce::String WaveSettings::caption (int layer) const
{
    if (! isOn (layer))
        return "OFF";
    // Returns without FM or FB suffixes; showsSuper already rules out coupling and feedback.
    if (showsSuper (layer))
        return "SUPER  x7";

    juce::String text;
    if (layer == 1 && isSynced())
    {
        text = "SYNC  x" + juce::String (ratioBToA(), 2);
    }
    else
    {
        text = shapeText (osc (layer));
        if (layer == 1 && ratioChoice() > 0)
            text << "  x" << ratioText (oscBRatio (ratioChoice()));
    }

    if (layer == 1 && fmAB > 0.0f)
        text << "  FM " << percent (fmAB);
    if (layer == 0 && fmBA > 0.0f)
        text << "  FM B>A " << percent (fmBA);
    if (feedback (layer) > 0.0f)
        text << "  FB " << percent (feedback (layer));
    return text;
}

void WaveSettings::trace (int layer, std::array<float, steps>& out) const noexcept
{
    const auto& self = osc (layer);
    const float r = ratioBToA();
    // B's phase is derived from A's time whenever sync, FM from A or a fixed ratio ties it to A;
    // otherwise each layer simply runs frac (t).
    const bool followsA = layer == 1 && (isSynced() || fmAB > 0.0f || ratioChoice() > 0);
    const float fb = feedback (layer);
    float y1 = 0.0f, y2 = 0.0f;

    for (int i = 0; i < steps; ++i)
    {
        // t runs 0..2, i.e. two cycles of A: i 0 gives 0 and i 1200 gives 2.
        const float t = 2.0f * (float) i / (float) (steps - 1);
        float p = frac (t);
        if (followsA)
            p = frac (r * (isSynced() ? frac (t) : t));
        if (layer == 1 && fmAB > 0.0f)
            p = frac (p + fmDepth * fmAB * fmAB * naiveMorph (a.shape, a.pw, frac (t)));
        if (layer == 0 && fmBA > 0.0f)
            p = frac (p + fmDepth * fmBA * fmBA * naiveMorph (b.shape, b.pw, frac (r * t)));
        if (fb > 0.0f)
            p = frac (p + feedbackDepth * fb * (y1 + y2) / 2.0f);

        const float v = naiveMorph (self.shape, self.pw, p);
        out[(size_t) i] = v;
        y2 = y1;
        y1 = v;
    }
}
} // namespace vorn::poly::ui
