/*
 * Shows the processor's texture sample as a min/max overview, with the POSITION marker, a SPRAY
 * window around it and fading grain dots, and lets a drag set POSITION. A 33 ms timer polls the
 * processor: followTexture copies a new sample's name, length and rate into `shown` and rebuilds
 * `peaks`; SPRAY, the missing path and each grain slot of the engine's display ring are compared
 * with what was last drawn. POSITION alone arrives through the ParameterAttachment callback. paint
 * reads only these copies, never the sample itself.
 */
#include "ui/pages/TextureDisplay.h"

#include "ui/LookAndFeel.h"
#include "ui/controls/Learnable.h"
#include "ui/controls/ParamChange.h"

#include <cmath>

namespace vorn::poly::ui
{
namespace
{
constexpr int timerMs = 33;
constexpr float ageStep = 0.06f; // a grain fades out over about half a second
constexpr float left = 10.0f;
constexpr float top = 12.0f;

// Shared by the attachment and setPositionFrom so both act on the same parameter.
juce::RangedAudioParameter& positionParam (VornPolyProcessor& p)
{
    return *p.tree.getParameter (getParamSpec (pid::tex_position).id);
}

/** Any new value counts, however small the step. */
template <typename T>
bool differs (T a, T b) noexcept
{
    return a < b || b < a;
}

// True when nothing needs rebuilding: the same pointer and, for a non-null one, the same frames,
// rate and name as `shown`.
bool sameSample (const TextureSample* s, const TextureDisplay::Shown& shown, const TextureSample* seen)
{
    if (s != seen)
        return false;
    // A new sample could be made where a freed one was: its contents tell them apart.
    return s == nullptr || (s->numFrames() == shown.frames && ! differs (s->sampleRate, shown.sampleRate)
                            && juce::String (s->name) == shown.name);
}
} // namespace

TextureDisplay::TextureDisplay (VornPolyProcessor& p)
    : processor (p)
{
    // The callback fires for host, undo and drag changes alike; passing the undo manager puts
    // drags on the undo history.
    attachment = std::make_unique<juce::ParameterAttachment> (
        positionParam (p), [this] (float v) { position = v; repaint(); }, &p.undoManager);
    attachment->sendInitialUpdate();

    // Grains started before the display opened count as long faded.
    const auto& ring = p.engine.getGrainDisplay();
    // Taking the current positions with age 1 means only a position that changes after this point
    // lights a grain.
    for (int j = 0; j < numGrains; ++j)
        grainPositions[(size_t) j] = ring.getPosition (j);
    grainAges.fill (1.0f);

    setTitle ("TEXTURE sample");
    spray = realValue (p, pid::tex_spray);
    missingPath = p.getMissingTexturePath();
    // Builds the peaks before the first tick so the first paint already shows the sample.
    followTexture();
    startTimer (timerMs);
}

TextureDisplay::~TextureDisplay() = default;

bool TextureDisplay::followTexture()
{
    const auto* sample = processor.getTexture();
    if (sameSample (sample, shown, seen))
        return false;

    seen = sample;
    // Reset before the null check, so a removed sample leaves `present` false and no peaks, and
    // paint falls back to the hint or missing text.
    shown = {};
    peaks.clear();
    if (sample == nullptr)
        return true;

    shown = { true, juce::String (sample->name), sample->numFrames(), sample->sampleRate };

    const juce::int64 n = sample->numFrames();
    const float* data = sample->data.data();
    peaks.reserve (maxPeaks);
    for (int i = 0; i < maxPeaks; ++i)
    {
        // Column i covers frames [n*i/600, n*(i+1)/600): with 1000 frames, column 1 covers frames
        // 1 and 2. Under 600 frames a column still reads one frame, so frames repeat; with 0
        // frames every column stays (0, 0).
        const juce::int64 from = n * i / maxPeaks;
        const juce::int64 to = std::min (n, std::max (n * (i + 1) / maxPeaks, from + 1));
        // Starting at zero keeps every bar touching the centre line, even for a wholly positive or
        // negative stretch.
        float lo = 0.0f, hi = 0.0f;
        for (juce::int64 k = from; k < to; ++k)
        {
            lo = std::min (lo, data[k]);
            hi = std::max (hi, data[k]);
        }
        peaks.emplace_back (lo, hi);
    }
    return true;
}

void TextureDisplay::timerCallback()
{
    bool changed = followTexture();

    // SPRAY and a missing file have no attachment; a change shows on the next frame.
    const float nowSpray = realValue (processor, pid::tex_spray);
    if (differs (nowSpray, spray))
    {
        spray = nowSpray;
        changed = true;
    }
    if (processor.getMissingTexturePath() != missingPath)
    {
        missingPath = processor.getMissingTexturePath();
        changed = true;
    }

    const auto& ring = processor.engine.getGrainDisplay();
    for (int j = 0; j < numGrains; ++j)
    {
        const float now = ring.getPosition (j);
        float& age = grainAges[(size_t) j];
        // A slot whose position moved holds a new grain: its age restarts at full brightness.
        if (differs (now, grainPositions[(size_t) j]))
        {
            grainPositions[(size_t) j] = now;
            age = 0.0f;
            changed = true;
        }
        else if (age < 1.0f)
        {
            // 0.06 per 33 ms tick reaches 1 on the 17th tick; from then the slot no longer counts
            // as a change, so an idle display stops repainting.
            age = std::min (age + ageStep, 1.0f);
            changed = true;
        }
    }

    // State keeps updating while hidden, so the grains age and the sample is followed; only the
    // repaint is skipped.
    if (changed && isShowing())
        repaint();
}

int TextureDisplay::visibleGrains() const noexcept
{
    int count = 0;
    for (int j = 0; j < numGrains; ++j)
        if (grainPositions[(size_t) j] >= 0.0f && grainAges[(size_t) j] < 1.0f)
            ++count;
    return count;
}

void TextureDisplay::setDropHighlight (bool on)
{
    if (dropHighlight == on)
        return;
    dropHighlight = on;
    repaint();
}

void TextureDisplay::setPositionFrom (float mouseX)
{
    // The plot spans `left` to width minus `left`: at width 220, x 110 gives (110 - 10) / 200 =
    // 0.5, then mapped into the parameter's own range; outside the plot it clamps to 0 or 1.
    const float x = juce::jlimit (0.0f, 1.0f, (mouseX - left) / ((float) getWidth() - 2.0f * left));
    attachment->setValueAsPartOfGesture (positionParam (processor).convertFrom0to1 (x));
}

void TextureDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Only a loaded sample has a position to set.
    if (isPopupClick (e) || processor.getTexture() == nullptr)
        return;
    dragging = true;
    // Beginning the gesture before the first value groups the whole drag into one gesture for the
    // host and the undo history.
    attachment->beginGesture();
    setPositionFrom (e.position.x);
}

void TextureDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setPositionFrom (e.position.x);
}

void TextureDisplay::mouseUp (const juce::MouseEvent&)
{
    // Only a press that began a gesture ends one.
    if (! dragging)
        return;
    dragging = false;
    attachment->endGesture();
}

void TextureDisplay::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float corner = p.glow ? 3.0f : 8.0f;

    g.setColour (p.glow ? p.well.withAlpha (0.75f) : p.well);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
    const juce::Rectangle<float> edge (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f));
    if (dropHighlight)
    {
        g.setColour (p.accent);
        g.drawRoundedRectangle (edge, corner, 2.0f);
    }
    else
    {
        g.setColour (p.glow ? withAlphaByte (p.accent, 0x2E) : p.outline);
        g.drawRoundedRectangle (edge, corner, 1.0f);
    }

    // Without a sample, only the well, outline and either the missing file's name or the load hint
    // are drawn.
    if (! shown.present)
    {
        const auto& missing = missingPath;
        g.setFont (LookAndFeel::heading (15.0f));
        g.setColour (dropHighlight ? p.accent : p.textDim);
        g.drawText (missing.isNotEmpty() ? "MISSING: " + juce::File (missing).getFileName() : "DROP A SAMPLE HERE  -  OR PRESS LOAD",
                    getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const float plotW = std::max (w - 2.0f * left, 0.0f);
    const float plotH = std::max (h - 38.0f, 0.0f);
    const float c = top + plotH / 2.0f;

    juce::RectangleList<float> bars;
    bars.ensureStorageAllocated ((int) peaks.size());
    const float n = (float) peaks.size();
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        // Truncated to whole pixels so the 1-pixel bars stay sharp; with a plot under 600 pixels
        // wide, several bars share a column.
        const float x = std::trunc (left + (float) i * plotW / n);
        const float y0 = c - peaks[i].second * plotH / 2.0f;
        // The bar runs from the max down to the min plus one pixel; since hi >= 0 >= lo it is at
        // least one pixel tall.
        const float y1 = c - peaks[i].first * plotH / 2.0f + 1.0f;
        bars.addWithoutMerging ({ x, y0, 1.0f, y1 - y0 });
    }
    g.setColour (withAlphaByte (p.text, 0x47));
    g.fillRectList (bars);

    // The window reaches q * plotW on each side of the marker, so a SPRAY of 1 spans half the
    // plot.
    const float q = spray * 0.25f;
    const float marker = left + position * plotW;
    g.setColour (withAlphaByte (p.accent, 0x1F));
    g.fillRect (marker - q * plotW, top, 2.0f * q * plotW + 1.0f, plotH);
    g.setColour (p.accent);
    g.fillRect (marker - 1.0f, top, 2.0f, plotH);

    const auto grainColour = p.glow ? p.accent : p.accent2;
    for (int j = 0; j < numGrains; ++j)
    {
        const float at = grainPositions[(size_t) j], age = grainAges[(size_t) j];
        if (at < 0.0f || age >= 1.0f)
            continue;
        const float x = left + at * plotW;
        // (37 * j) % 11 spreads the slots over 0.2 .. 0.8 of the plot height: slot 1 gives 4, so
        // 0.44.
        const float y = top + plotH * (0.2f + 0.06f * (float) ((37 * j) % 11));
        g.setColour (grainColour.withAlpha ((1.0f - age) * 0.9f));
        g.fillEllipse (x - 2.5f, y - 2.5f, 5.0f, 5.0f);
    }

    const juce::Rectangle<float> captionArea (left, h - 18.0f, plotW, 14.0f);
    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (withAlphaByte (p.text, 0xCC));
    g.drawText (shown.name, captionArea, juce::Justification::centredLeft, true);
    // A rate of zero shows 0.00 s rather than dividing by it.
    const double seconds = shown.sampleRate > 0.0 ? shown.frames / shown.sampleRate : 0.0;
    g.setColour (p.textDim);
    g.drawText (juce::String (seconds, 2) + " s  -  drag to set POSITION", captionArea, juce::Justification::centredRight, true);
}
} // namespace vorn::poly::ui
