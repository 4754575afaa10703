/*
 * Tests the texture display against a real processor: its 600-column peak overview for short and
 * long files, that it changes only on a tick, that dragging moves the texture position only with a
 * sample loaded, that grains show while a note sounds and then fade, and what it paints for the
 * hint, the drop highlight and a missing file. Each test calls timerCallback directly, so every
 * check sees exactly the state of the tick before it.
 */
#include "PageTestSupport.h"

#include "ui/pages/TextureDisplay.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
struct TextureDisplayTest : ::testing::Test
{
    TextureDisplayTest()
    {
        host.addAndMakeVisible (display);
        // The display is as wide as the host, 924 px; the drag test maps a position f to x = 10 +
        // f * 904, leaving 10 px on each side.
        display.setBounds (0, 0, 924, 122);
    }

    /** The overview a sample should give: 600 columns, each the (min, max) of its frames
        and of zero. */
    static std::vector<std::pair<float, float>> expectedPeaks (const TextureSample& s)
    {
        std::vector<std::pair<float, float>> out;
        const juce::int64 n = s.numFrames();
        for (int i = 0; i < 600; ++i)
        {
            // Column i covers frames n*i/600 up to n*(i+1)/600; when n is under 600 that range can
            // be empty, so `to` is pushed to from+1. With n = 256, columns 0 to 2 all read frame 0
            // and column 3 reads frame 1.
            const auto from = n * i / 600;
            const auto to = std::max (n * (i + 1) / 600, from + 1);
            const auto [lo, hi] = std::minmax_element (s.data.begin() + from, s.data.begin() + to);
            // Clamping with zero makes every pair bracket the centre line, so a column that is all
            // negative still reaches up to 0.
            out.emplace_back (std::min (*lo, 0.0f), std::max (*hi, 0.0f));
        }
        return out;
    }

    // Members are built in declaration order and destroyed in reverse, so the display, which is
    // handed the processor, is destroyed before it, and the look and feel outlives both.
    ScopedLookAndFeel lookAndFeel;
    TempFolder temp;
    VornPolyProcessor processor;
    Host host { processor, 924, 122 };
    TextureDisplay display { processor };
};
} // namespace

TEST_F (TextureDisplayTest, PeaksCoverShortAndLongSamplesAndFollowASwap)
{
    // 256 frames: most frames fill more than one column. 60 s at 48 kHz: 4800 frames a
    // column. Each has one spike the overview must show.
    struct Case
    {
        const char* name;
        double rate;
        int frames, spike;
    };
    // In the long case the spike at frame 2,000,000 falls in column 416, since 2,000,000 / 4,800
    // is about 416.7.
    const Case cases[] = { { "Short", 44100.0, 256, 200 }, { "Long", 48000.0, 48000 * 60, 2'000'000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> frames ((size_t) c.frames);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = 0.25f * std::sin ((float) i * 0.01f) - 0.1f;
        frames[(size_t) c.spike] = -0.9f;
        ASSERT_TRUE (processor.loadTexture (writeWav (temp.file (juce::String (c.name) + ".wav"), frames, c.rate)));

        // Without this tick the display would still hold the previous case's peaks.
        display.timerCallback();
        const auto& sample = *processor.getTexture();
        // expectedPeaks reads the processor's stored frames, so whatever loading does to the level
        // is matched here too.
        EXPECT_EQ (display.getPeaks(), expectedPeaks (sample));
        const auto lowest = std::min_element (display.getPeaks().begin(), display.getPeaks().end());
        EXPECT_NEAR (lowest->first, -0.89f, 1.0e-4f) << "the spike, normalised, is in the picture";
        EXPECT_EQ (display.getShown().name, c.name);
        EXPECT_EQ (display.getShown().frames, c.frames);
    }

    // Swapped between two frames of the display: what it draws is the old sample's copy, and
    // the next frame reads only the new one.
    const auto before = display.getPeaks();
    ASSERT_TRUE (processor.loadTexture (writeWav (temp.file ("Swap.wav"), std::vector<float> (300, 0.5f), 8000.0)));
    paintImage (display);
    EXPECT_EQ (display.getPeaks(), before);
    display.timerCallback();
    EXPECT_EQ (display.getPeaks(), expectedPeaks (*processor.getTexture()));
    EXPECT_EQ (display.getShown().frames, 300);

    // Once the texture is retired, one tick empties the peaks and marks nothing as shown.
    processor.retireTexture();
    display.timerCallback();
    EXPECT_TRUE (display.getPeaks().empty());
    EXPECT_FALSE (display.getShown().present);
}

TEST_F (TextureDisplayTest, DraggingSetsPositionOnlyWithASample)
{
    Window window (host);
    HostSpy spy (processor);
    // Flushing the tree and clearing the history first leaves only the drag below able to add an
    // undo step.
    processor.tree.copyState();
    processor.undoManager.clearUndoHistory();
    const float start = real (processor, pid::tex_position);

    window.press (display, { 600.0f, 60.0f });
    window.drag (display, { 800.0f, 60.0f });
    window.release (display, { 800.0f, 60.0f });
    EXPECT_EQ (real (processor, pid::tex_position), start) << "an empty display does nothing";
    EXPECT_EQ (spy.begins, 0);
    EXPECT_TRUE (undoLabels (processor).isEmpty());

    ASSERT_TRUE (processor.loadTexture (writeWav (temp.file ("Drag.wav"), bells (22050.0, 0.5), 22050.0)));
    display.timerCallback();
    // The wait keeps this press from pairing with the earlier release as a double-click.
    window.wait();
    // x = 10 + 0.5 * 904 = 462, the middle of the strip, so the press alone sets position 0.5.
    window.press (display, { 10.0f + 0.5f * 904.0f, 60.0f });
    EXPECT_NEAR (real (processor, pid::tex_position), 0.5f, 1.0e-3f);
    window.drag (display, { 2000.0f, 60.0f });
    EXPECT_NEAR (real (processor, pid::tex_position), 1.0f, 1.0e-6f) << "beyond the end is the end";
    window.drag (display, { 10.0f + 0.25f * 904.0f, 60.0f });
    window.release (display, { 10.0f + 0.25f * 904.0f, 60.0f });
    EXPECT_NEAR (real (processor, pid::tex_position), 0.25f, 1.0e-3f);
    EXPECT_NEAR (display.position, 0.25f, 1.0e-3f) << "the marker follows";
    // The whole press, drag and release is one host gesture and one undo step, however many drags
    // it holds.
    EXPECT_EQ (spy.begins, 1);
    EXPECT_EQ (spy.ends, 1);
    EXPECT_EQ (undoLabels (processor).size(), 1);
}

TEST_F (TextureDisplayTest, GrainsAppearWithSoundAndFadeInSilence)
{
    prepare (processor);
    ASSERT_TRUE (processor.loadTexture (writeWav (temp.file ("Grains.wav"), bells (44100.0, 1.0), 44100.0)));
    processor.param (pid::tex_level).setValueNotifyingHost (1.0f);
    display.timerCallback();
    EXPECT_EQ (display.visibleGrains(), 0) << "nothing has played";

    // Holds note 60 for 0.3 s with a callback that ticks the display, so grains are picked up
    // while they sound.
    holdNotes (processor, { 60 }, 0.3, [&] { display.timerCallback(); });
    EXPECT_GT (display.visibleGrains(), 4);

    processor.keyboardState.allNotesOff (1);
    outputRms (processor, 400); // the note and its grains end
    display.timerCallback();
    // One tick after the silence plus 17 more; the check below bounds the fade to that many ticks.
    for (int frame = 0; frame < 17; ++frame)
        display.timerCallback();
    EXPECT_EQ (display.visibleGrains(), 0) << "every grain fades within 17 frames";

    PaintCounter parent;
    parent.setSize (924, 122);
    parent.addAndMakeVisible (display);
    Window window (parent);
    // Settling first makes the paint count below start after the window's own first paints.
    parent.settle();
    const int paints = parent.paints;
    display.timerCallback();
    pump (60);
    EXPECT_EQ (parent.paints, paints) << "nothing moving, nothing repainted";

    processor.param (pid::tex_spray).setValueNotifyingHost (0.8f);
    display.timerCallback();
    pump (60);
    EXPECT_GT (parent.paints, paints) << "a new SPRAY window is drawn";
    // The display is taken out of the local parent before that parent is destroyed at the end of
    // the test.
    parent.removeChildComponent (&display);
}

TEST_F (TextureDisplayTest, DrawsTheHintMissingFileAndDropHighlight)
{
    ScopedSkin skin (Skin::Vorn);
    const auto& p = getPalette (Skin::Vorn);
    const auto countNear = [] (const juce::Image& image, juce::Colour colour)
    {
        // A pixel counts when each of red, green and blue is within 11 of the colour; alpha is
        // ignored.
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (auto c = image.getPixelAt (x, y); std::abs (c.getRed() - colour.getRed()) < 12
                                                      && std::abs (c.getGreen() - colour.getGreen()) < 12
                                                      && std::abs (c.getBlue() - colour.getBlue()) < 12)
                    ++n;
        return n;
    };

    const auto quiet = paintImage (display);
    EXPECT_GT (countNear (quiet, p.textDim), 50) << "the hint";
    EXPECT_EQ (countNear (quiet, p.accent), 0);
    // (460, 0) is on the top edge at about mid-width, where the outline is drawn.
    EXPECT_EQ (quiet.getPixelAt (460, 0).getARGB(), p.outline.getARGB());

    display.setDropHighlight (true);
    const auto lit = paintImage (display);
    EXPECT_EQ (lit.getPixelAt (460, 0).getARGB(), p.accent.getARGB()) << "a bright outline";
    EXPECT_GT (countNear (lit, p.accent), countNear (quiet, p.textDim)) << "and the hint in the accent";
    display.setDropHighlight (false);

    // A sound whose sample went missing names it.
    auto material = processor.currentMaterial();
    // Nothing is written at this path, unlike the writeWav files, so the material names a file
    // that is not there.
    material.texture = temp.file ("Lost Choir.wav").getFullPathName();
    processor.applyMaterial (material);
    display.timerCallback();
    const auto missing = paintImage (display);
    // Only inequality is checked: the missing-file message must change the amount of dim text
    // compared with the hint.
    EXPECT_NE (countNear (missing, p.textDim), countNear (quiet, p.textDim)) << "MISSING: Lost Choir.wav";
}
