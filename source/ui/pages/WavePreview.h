#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace vorn::poly::ui
{
/** What the oscillator previews of both layers are drawn from: the 22 settings that change
    the picture, in the order they are read. */
struct WaveSettings
{
    struct Osc
    {
        float shape = 0.0f, pw = 0.5f, super = 0.0f, detune = 0.0f, on = 0.0f, oct = 0.0f, semi = 0.0f, fine = 0.0f;
    };

    static constexpr int count = 22;

    /** The parameter indices, in the order `fromArray` reads them. */
    static const std::array<int, count>& params();

    static WaveSettings fromArray (const std::array<float, count>& values);

    Osc a, b;
    float sync = 0.0f, fmAB = 0.0f, fmBA = 0.0f, feedbackA = 0.0f, feedbackB = 0.0f, ratio = 0.0f;

    const Osc& osc (int layer) const noexcept { return layer == 0 ? a : b; }
    bool isOn (int layer) const noexcept { return osc (layer).on >= 0.5f; }
    bool isSynced() const noexcept { return sync >= 0.5f; }
    int ratioChoice() const noexcept { return juce::roundToInt (ratio); }
    float feedback (int layer) const noexcept { return layer == 0 ? feedbackA : feedbackB; }

    /** B's frequency over A's, from their tuning or B's fixed ratio. */
    float ratioBToA() const noexcept;

    /** True when `layer` shows its seven saws: SUPER on, nothing from the other layer and no
        feedback bending the picture. */
    bool showsSuper (int layer) const noexcept;

    /** The caption under the preview: "SAW", "TRI > SAW", "SQUARE 70%", "SUPER  x7", ... */
    juce::String caption (int layer) const;

    /** The single trace of `layer` over two cycles of A: `steps` values for t = 2i/(steps - 1). */
    static constexpr int steps = 1201;
    void trace (int layer, std::array<float, steps>& out) const noexcept;
};

/** The naive morph of sine, triangle, saw and square at phase x, as the oscillator has it. */
float naiveMorph (float shape, float pulseWidth, float x) noexcept;
} // namespace vorn::poly::ui
