/*
 * Paints the editor backdrop. The glowing sky is rendered into an image at the display's physical
 * pixel size and redrawn only when that size or the scale changes.
 */
#include "ui/shell/SkyCache.h"

#include "ui/LookAndFeel.h"
#include "ui/shell/HeaderPaint.h"

namespace vorn::poly::ui
{
void SkyCache::paint (juce::Graphics& g, juce::Rectangle<int> area, float designScale)
{
    // Without glow the skin's plain background is filled and the cached sky is released, so
    // switching back later rebuilds it.
    if (! palette().glow)
    {
        clear();
        g.setColour (palette().background);
        g.fillRect (area);
        return;
    }

    // Drawn at the pixels the display really has, so a copy lands one to one and nothing blurs.
    const float pixels = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt ((float) area.getWidth() * pixels);
    const int h = juce::roundToInt ((float) area.getHeight() * pixels);
    if (w <= 0 || h <= 0)
        return;

    // The image is rebuilt only when its pixel size or its combined design-and-display scale
    // changes; otherwise the earlier picture is reused.
    if (sky.getWidth() != w || sky.getHeight() != h || ! juce::approximatelyEqual (madeForScale, designScale * pixels))
    {
        madeForScale = designScale * pixels;
        sky = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
        juce::Graphics sg (sky);
        sg.addTransform (juce::AffineTransform::scale (madeForScale));
        // The backdrop is painted in design units: with the image scaled by madeForScale, a
        // 2000-pixel-wide image at scale 2 covers a 1000-unit surface.
        header::paintBackdrop (sg, { 0.0f, 0.0f, (float) w / madeForScale, (float) h / madeForScale });
    }

    // At a pixel scale of 1 the image is copied directly; otherwise it is shrunk by 1/pixels so
    // each image pixel lands on one physical pixel.
    if (juce::approximatelyEqual (pixels, 1.0f))
        g.drawImageAt (sky, area.getX(), area.getY());
    else
        g.drawImageTransformed (sky, juce::AffineTransform::scale (1.0f / pixels).translated ((float) area.getX(), (float) area.getY()));
}
} // namespace vorn::poly::ui
