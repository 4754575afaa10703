/*
 * An XY pad whose drags and arrow keys set two parameters through attachments tied to the
 * processor's undo manager, leaving a fading ring of recent positions. A timer copies the engine's
 * scope ring, starts it at a rising zero crossing and eases it into `scope`, repainting only on
 * change. Painting layers a cached background image, the scope trace, the trail dots, the puck
 * drawn from xValue and yValue, and the focus ring.
 */
#include "ui/pages/XyPad.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/ParamChange.h"

#include <cmath>

namespace vorn::poly::ui
{
namespace
{
constexpr int timerMs = 33;
// Masking wraps a counter into the ring only while scopeSize is a power of two.
constexpr int ringMask = PolyEngine::scopeSize - 1;
constexpr float smoothing = 0.5f;  // each frame moves the trace halfway to the new one
constexpr float silence = 1.0e-7f; // below this a point rests at zero, never in denormals
constexpr float corner = 12.0f;
constexpr float fineStep = 0.01f;  // per arrow key
constexpr float coarseStep = 0.1f; // with shift

juce::RangedAudioParameter& paramOf (VornPolyProcessor& p, int index)
{
    return *p.tree.getParameter (getParamSpec (index).id);
}

std::unique_ptr<juce::ParameterAttachment> attach (VornPolyProcessor& p, int index, std::function<void (float)> onChange)
{
    auto a = std::make_unique<juce::ParameterAttachment> (paramOf (p, index), std::move (onChange), &p.undoManager);
    // Pushes the current parameter value into the callback at once, so xValue and yValue start
    // from the parameter rather than 0.
    a->sendInitialUpdate();
    return a;
}
} // namespace

XyPad::XyPad (VornPolyProcessor& p)
    : processor (p)
{
    // A negative x marks a trail slot as never written; paint skips those.
    trail.fill ({ -1.0f, -1.0f });
    xAttachment = attach (p, pid::macro_tone, [this] (float v) { xValue = v; repaint(); });
    yAttachment = attach (p, pid::macro_evolve, [this] (float v) { yValue = v; repaint(); });
    setTitle ("TONE / EVOLVE pad");
    setWantsKeyboardFocus (true);
    startTimer (timerMs);
}

XyPad::~XyPad() = default;

juce::Point<float> XyPad::positionAt (juce::Point<float> mouse) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Inside the margins and with y flipped: on a 200 wide pad the inner width is 164, so mouse x
    // 100 gives (100 - 18) / 164 = 0.5. Points outside the pad clamp to 0 or 1.
    return { juce::jlimit (0.0f, 1.0f, (mouse.x - margin) / (w - 2.0f * margin)),
             juce::jlimit (0.0f, 1.0f, (h - margin - mouse.y) / (h - 2.0f * margin)) };
}

juce::Point<float> XyPad::pointFor (float x, float y) const
{
    // Inner size is clamped at 0 so a pad smaller than its margins does not flip the mapping.
    const float iw = std::max ((float) getWidth() - 2.0f * margin, 0.0f);
    const float ih = std::max ((float) getHeight() - 2.0f * margin, 0.0f);
    return { margin + x * iw, margin + ih - y * ih };
}

void XyPad::mouseDown (const juce::MouseEvent& e)
{
    Focusable::mouseDown (e);
    // A popup click returns before any gesture begins, so dragging stays false and mouseUp has
    // nothing to end.
    if (isPopupClick (e))
        return;
    dragging = true;
    // Both gestures open together and close together in mouseUp, so one drag moves TONE and EVOLVE
    // as a single gesture.
    xAttachment->beginGesture();
    yAttachment->beginGesture();
    moveTo (e.position);
}

void XyPad::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        moveTo (e.position);
}

void XyPad::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    xAttachment->endGesture();
    yAttachment->endGesture();
}

bool XyPad::keyPressed (const juce::KeyPress& key)
{
    const float step = key.getModifiers().isShiftDown() ? coarseStep : fineStep;
    int index = pid::macro_tone;
    float direction = 0.0f;
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
        direction = key.isKeyCode (juce::KeyPress::rightKey) ? 1.0f : -1.0f;
    else if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        index = pid::macro_evolve;
        direction = key.isKeyCode (juce::KeyPress::upKey) ? 1.0f : -1.0f;
    }
    else
        return false;

    auto& param = paramOf (processor, index);
    // The step is added in the normalised 0..1 range and clamped there, so 0.95 plus the shift
    // step of 0.1 lands on 1.
    setAsStep (processor, index, param.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, param.getValue() + direction * step)));
    return keyUsed();
}

void XyPad::moveTo (juce::Point<float> mouse)
{
    const auto at = positionAt (mouse);
    // The attachments only pass on values that differ from the parameter's.
    xAttachment->setValueAsPartOfGesture (paramOf (processor, pid::macro_tone).convertFrom0to1 (at.x));
    yAttachment->setValueAsPartOfGesture (paramOf (processor, pid::macro_evolve).convertFrom0to1 (at.y));

    // trailWrite always points at the oldest slot, which the new position overwrites.
    trail[(size_t) trailWrite] = at;
    trailWrite = (trailWrite + 1) % trailSize;
    repaint();
}

void XyPad::timerCallback()
{
    const auto& ring = processor.engine.getScope();
    const std::uint32_t end = processor.engine.getScopeCounter();
    // Unsigned subtraction wraps, so the window of the newest 2 x scopePoints samples is still
    // valid while the counter is small.
    const std::uint32_t first = end - (std::uint32_t) latest.size();
    for (size_t i = 0; i < latest.size(); ++i)
        latest[i] = ring[(size_t) ((first + (std::uint32_t) i) & ringMask)];

    // The trace starts at the first rising zero crossing, so a steady tone stands still.
    int start = 0;
    // The search stays within the first scopePoints samples, so start + k tops out at 511 + 511 =
    // 1022, inside the 1024 of latest. With no crossing, the trace starts at 0.
    for (int i = 1; i < scopePoints; ++i)
    {
        if (latest[(size_t) i - 1] < 0.0f && latest[(size_t) i] >= 0.0f)
        {
            start = i;
            break;
        }
    }

    bool moved = false;
    for (int k = 0; k < scopePoints; ++k)
    {
        float& point = scope[(size_t) k];
        // Halfway per frame: a point at 0 facing a steady 1 goes 0.5, then 0.75, then 0.875.
        float next = point + (latest[(size_t) (start + k)] - point) * smoothing;
        if (std::abs (next) < silence)
            next = 0.0f;
        moved = moved || next < point || next > point;
        point = next;
    }

    if (moved)
        repaint();
}

void XyPad::paint (juce::Graphics& g)
{
    const float iw = std::max ((float) getWidth() - 2.0f * margin, 0.0f);
    const float ih = std::max ((float) getHeight() - 2.0f * margin, 0.0f);
    const auto& p = palette();

    drawBackground (g, iw, ih);
    paintTrace (g, iw, ih);

    for (int k = 0; k < trailSize; ++k)
    {
        // Starting at trailWrite draws the oldest first: k 0 is fully transparent, the newest k 23
        // gets 23 / 24 x 0.25, about 0.24 alpha.
        const auto entry = trail[(size_t) ((trailWrite + k) % trailSize)];
        if (entry.x < 0.0f)
            continue;
        g.setColour (p.accent.withAlpha ((float) k / (float) trailSize * 0.25f));
        const auto c = pointFor (entry.x, entry.y);
        g.fillEllipse (c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f);
    }

    // The puck is placed from the callback values converted back to 0..1 through each parameter's
    // range.
    const auto puck = pointFor (paramOf (processor, pid::macro_tone).convertTo0to1 (xValue),
                                paramOf (processor, pid::macro_evolve).convertTo0to1 (yValue));
    g.setColour (withAlphaByte (p.accent, 0x40));
    g.fillEllipse (puck.x - 15.0f, puck.y - 15.0f, 30.0f, 30.0f);
    g.setColour (p.accent);
    g.fillEllipse (puck.x - 7.0f, puck.y - 7.0f, 14.0f, 14.0f);

    if (focusRing.isVisible (*this))
        LookAndFeel::drawFocusRing (g, getLocalBounds().toFloat(), corner);
}

void XyPad::drawBackground (juce::Graphics& g, float iw, float ih)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The image is made at physical pixels and drawn with a scale transform, so the painting code
    // keeps logical coordinates and stays sharp on scaled displays. A zero size skips it.
    const int w = juce::roundToInt ((float) getWidth() * scale), h = juce::roundToInt ((float) getHeight() * scale);
    if (w <= 0 || h <= 0)
        return;

    if (background.getWidth() != w || background.getHeight() != h || backgroundSkin != currentSkin()
        || ! juce::approximatelyEqual (backgroundScale, scale))
    {
        background = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        backgroundSkin = currentSkin();
        backgroundScale = scale;
        juce::Graphics image (background);
        image.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (image, iw, ih);
        paintAxisNames (image);
    }

    g.drawImage (background, getLocalBounds().toFloat());
}

void XyPad::paintBackground (juce::Graphics& g, float iw, float ih) const
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();

    // The plain skin gets a well, an outline and a 9 x 9 dot grid. The glow skin gets a panel,
    // four rings up to half the inner width with the outer one stronger, centre axes and 17 ticks
    // on each.
    if (! p.glow)
    {
        g.setColour (p.well);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
        g.setColour (p.outline);
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), corner, 1.0f);
        g.setColour (p.track);
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
                g.fillEllipse (margin + iw * (float) i / 8.0f - 1.0f, margin + ih * (float) j / 8.0f - 1.0f, 2.0f, 2.0f);
        return;
    }

    LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), corner, {});

    const float cx = margin + iw / 2.0f, cy = margin + ih / 2.0f;
    for (int ring = 1; ring <= 4; ++ring)
    {
        const float r = iw * (float) ring / 8.0f;
        g.setColour (withAlphaByte (p.accent, ring == 4 ? 0x29 : 0x14));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);
    }

    g.setColour (withAlphaByte (p.accent, 0x1A));
    if (iw > 0.0f)
        g.fillRect (margin, std::trunc (cy), iw, 1.0f);
    if (ih > 0.0f)
        g.fillRect (std::trunc (cx), margin, 1.0f, ih);
    for (int k = 0; k <= 16; ++k)
    {
        const float t = (float) k / 16.0f;
        g.fillRect (margin + t * iw - 0.5f, cy - 3.0f, 1.0f, 6.0f);
        g.fillRect (cx - 3.0f, margin + t * ih - 0.5f, 6.0f, 1.0f);
    }
}

void XyPad::paintTrace (juce::Graphics& g, float iw, float ih) const
{
    const auto& p = palette();

    // The 0.02 floor keeps the divisor away from zero on silence.
    float peak = 0.02f;
    for (const float v : scope)
        peak = std::max (peak, std::abs (v));
    // Loud traces are scaled so the peak spans 0.42 of the inner height; at or below 0.25 the gain
    // is a fixed 1.68, and 0.25 x 1.68 = 0.42, so the two cases meet.
    const float gain = peak > 0.25f ? 0.42f / peak : 1.68f;

    juce::Path trace;
    trace.preallocateSpace (3 * scopePoints + 3);
    const float mid = margin + ih / 2.0f;
    for (int i = 0; i < scopePoints; ++i)
    {
        const float x = margin + (float) i * iw / (float) (scopePoints - 1);
        const float y = mid - scope[(size_t) i] * gain * ih;
        if (i == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    const auto stroke = [&] (float width, juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (trace, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    };

    if (p.glow)
    {
        stroke (5.0f, withAlphaByte (p.accent, 0x1F));
        stroke (1.3f, withAlphaByte (p.accent, 0x8C));
    }
    else
    {
        stroke (1.3f, withAlphaByte (p.accent2, 0x38));
    }
}

void XyPad::paintAxisNames (juce::Graphics& g) const
{
    g.setColour (palette().textDim);
    g.setFont (LookAndFeel::heading (13.0f));
    g.drawText ("TONE", juce::Rectangle<int> (getWidth() - 96, getHeight() - 24, 80, 16), juce::Justification::centredRight, false);

    // EVOLVE reads upwards along the left edge.
    juce::Graphics::ScopedSaveState saved (g);
    // Rotating a quarter turn back about (14, 60) turns the rectangle at (14, 52) into a strip
    // along the left edge.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 14.0f, 60.0f));
    g.drawText ("EVOLVE", juce::Rectangle<int> (14, 52, 90, 16), juce::Justification::centredLeft, false);
}
} // namespace vorn::poly::ui
