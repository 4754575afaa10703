#pragma once

#include "ui/controls/KeyboardFocus.h"
#include "ui/controls/Learnable.h"

#include "VornPolyProcessor.h"

namespace vorn::poly::ui
{
/** The insert-target switch of a layer: on means the effect sits on this layer, off on the
    master. Pressing it moves the target between this layer and MASTER. */
class TargetPill : public Focusable<Learnable<juce::TextButton>>
{
public:
    TargetPill (VornPolyProcessor& processor, int paramIndex, int layer, const juce::String& caption);
    ~TargetPill() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

    VornPolyProcessor& processor;
    const int paramIndex;
    const int layer; // 0 = A, 1 = B
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void clicked() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetPill)
};
} // namespace vorn::poly::ui
