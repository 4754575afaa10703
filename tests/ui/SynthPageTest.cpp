/*
 * Tests SynthPage shown at 952 × 552 in a PageHost. It checks the bounds of every section for
 * layers A and B, the texture view and the shared bottom row, and which sections each of the three
 * views shows. It also checks which parameters layer B's sections carry, switching views by
 * clicking the tabs, the link pill copying A's filter and envelope values into B when unlinked
 * from the page, the link hint's painting, and loading or clearing a texture as undo steps. The
 * fixture's helpers index sections by layer and Part, set parameters, and clear the undo history
 * separately so each test can choose.
 */
#include "PageTestSupport.h"

#include "ui/controls/Segmented.h"
#include "ui/controls/TargetPill.h"
#include "ui/pages/SynthPage.h"

using namespace vorn::poly;
using namespace vorn::poly::test;
using namespace vorn::poly::ui;

namespace
{
using Part = SynthPage::Layer::Part;

struct SynthPageTest : ::testing::Test
{
    SynthPage& page() { return view.page; }
    // Layer 0 is A and layer 1 is B; each layer's sections are indexed by Part.
    Section& section (int layer, Part part) { return *page().layers[(size_t) layer].sections[(size_t) part]; }

    std::vector<int> knobParams (Section& s)
    {
        std::vector<int> indices;
        for (auto& k : s.knobs)
            indices.push_back (k->paramIndex);
        return indices;
    }

    // The undo history is left as it is here; tests that need a clean list call forgetHistory
    // after their sets.
    void set (int index, float value)
    {
        auto& param = processor.param (index);
        param.setValueNotifyingHost (param.convertTo0to1 (value));
    }

    void forgetHistory()
    {
        processor.tree.copyState();
        processor.undoManager.clearUndoHistory();
    }

    VornPolyProcessor processor;
    PageHost<SynthPage> view { processor };
};
} // namespace

TEST_F (SynthPageTest, LaysOutEveryViewAt952By552)
{
    using R = juce::Rectangle<int>;
    auto& p = page();
    EXPECT_EQ (p.layerTabs.getBounds(), R (0, 0, 450, 34));
    EXPECT_EQ (p.linkPill->getBounds(), R (466, 4, 110, 26));

    // Indexed by Part and the same for both layers, since only one layer's sections are visible at
    // a time.
    const R layerBounds[] = { { 0, 46, 600, 170 }, { 612, 46, 340, 170 }, { 0, 228, 400, 160 }, { 412, 228, 264, 160 }, { 688, 228, 264, 160 } };
    const char* titles[] = { "OSC ", "ROUTING ", "FILTER ", "AMP ENV ", "FILTER ENV " };
    for (int layer = 0; layer < 2; ++layer)
        for (int part = 0; part < Part::numParts; ++part)
        {
            auto& s = section (layer, (Part) part);
            // The title is the part's word and the layer's letter, for example "FILTER ENV B".
            EXPECT_EQ (s.title, titles[part] + juce::String (layer == 0 ? "A" : "B"));
            EXPECT_EQ (s.getBounds(), layerBounds[part]) << s.title;
        }
    EXPECT_EQ (p.layers[0].wave->getBounds(), R (14, 54, 138, 102)) << "the preview is the OSC section's side";

    EXPECT_EQ (p.sourcesSection.getBounds(), R (0, 400, 444, 152));
    EXPECT_EQ (p.fmSection.getBounds(), R (456, 400, 304, 152));
    EXPECT_EQ (p.outputSection.getBounds(), R (772, 400, 180, 152));
    EXPECT_EQ (p.textureSection.getBounds(), R (0, 46, 952, 190));
    EXPECT_EQ (p.grainsSection.getBounds(), R (0, 248, 952, 140));
    EXPECT_EQ (p.textureDisplay->getBounds(), R (14, 54, 924, 122));
    EXPECT_EQ (p.loadButton->getBounds(), R (106, 10, 60, 22));
    EXPECT_EQ (p.clearButton->getBounds(), R (172, 10, 60, 22));

    // Each view shows its own sections above the shared row.
    for (int v = 0; v < 3; ++v)
    {
        SCOPED_TRACE (v);
        // Views 0 and 1 are layers A and B; view 2 is the texture view, where no layer's sections
        // show.
        p.showLayer (v);
        EXPECT_EQ (p.getView(), v);
        EXPECT_EQ (p.layerTabs.selected, v);
        for (int layer = 0; layer < 2; ++layer)
            for (auto& s : p.layers[(size_t) layer].sections)
                EXPECT_EQ (s->isVisible(), layer == v) << s->title;
        EXPECT_EQ (p.linkPill->isVisible(), v == 1);
        EXPECT_EQ (p.textureSection.isVisible(), v == 2);
        EXPECT_EQ (p.grainsSection.isVisible(), v == 2);
        for (auto* shared : { &p.sourcesSection, &p.fmSection, &p.outputSection })
            EXPECT_TRUE (shared->isVisible());
    }
}

TEST_F (SynthPageTest, LayerBSectionsCarryLayerBParameters)
{
    using namespace pid;
    struct Case
    {
        Part part;
        std::vector<int> a, b;
    };
    const Case cases[] = {
        { Part::osc,
          { osc_a_shape, osc_a_pw, osc_a_detune, osc_a_super_mix, osc_a_oct, osc_a_semi, osc_a_fine, osc_a_level },
          { osc_b_shape, osc_b_pw, osc_b_detune, osc_b_super_mix, osc_b_oct, osc_b_semi, osc_b_fine, osc_b_level } },
        { Part::routing, { echo_send_a, space_send_a, send1_send_a, send2_send_a }, { echo_send_b, space_send_b, send1_send_b, send2_send_b } },
        { Part::filter,
          { filter_cutoff, filter_reso, filter_drive, filter_env, filter_key, filter_vel },
          { filter_b_cutoff, filter_b_reso, filter_b_drive, filter_b_env, filter_b_key, filter_b_vel } },
        { Part::ampEnv, { env1_attack, env1_decay, env1_sustain, env1_release }, { env1_b_attack, env1_b_decay, env1_b_sustain, env1_b_release } },
        { Part::filterEnv, { env2_attack, env2_decay, env2_sustain, env2_release }, { env2_b_attack, env2_b_decay, env2_b_sustain, env2_b_release } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (section (0, c.part).title);
        EXPECT_EQ (knobParams (section (0, c.part)), c.a);
        EXPECT_EQ (knobParams (section (1, c.part)), c.b);
    }

    // Header controls carry their parameter index in the "vornParam" property, which is read here
    // as an int.
    const auto headerParams = [] (Section& s)
    {
        std::vector<int> indices;
        for (auto& h : s.header)
            indices.push_back ((int) h->getProperties()["vornParam"]);
        return indices;
    };
    EXPECT_EQ (headerParams (section (0, Part::osc)), (std::vector<int> { osc_a_on, osc_a_super }));
    EXPECT_EQ (headerParams (section (1, Part::osc)), (std::vector<int> { osc_b_on, osc_b_super, osc_b_sync }));
    EXPECT_EQ (headerParams (section (1, Part::filter)), (std::vector<int> { filter_b_type }));
    EXPECT_EQ (section (1, Part::filter).header[0]->getWidth(), 230);
    EXPECT_EQ (headerParams (section (1, Part::filterEnv)), (std::vector<int> { env2_b_curve }));
    EXPECT_EQ (section (1, Part::filterEnv).header[0]->getWidth(), 118);
    auto* fx2 = dynamic_cast<TargetPill*> (section (1, Part::routing).header[1].get());
    ASSERT_NE (fx2, nullptr);
    EXPECT_EQ (fx2->paramIndex, fx2_target);
    EXPECT_EQ (fx2->layer, 1);
}

TEST_F (SynthPageTest, TabsSwitchTheViewWithTheMouse)
{
    Window window (view.host);
    auto& tabs = page().layerTabs;
    int calls = 0;
    tabs.onSelect = [&] (int v) { ++calls; page().showLayer (v); };

    // The 450-wide tab strip acts as three 150-wide tabs: x 151 falls in the second and 449 in the
    // third. The second click repeats tab 2, so onSelect runs only three times for the four
    // clicks.
    const std::pair<float, int> clicks[] = { { 320.0f, 2 }, { 449.0f, 2 }, { 151.0f, 1 }, { 10.0f, 0 } };
    for (const auto& [x, expected] : clicks)
    {
        window.click (tabs, { x, 17.0f });
        window.wait();
        EXPECT_EQ (page().getView(), expected) << x;
        EXPECT_EQ (section (1, Part::osc).isVisible(), expected == 1);
        EXPECT_EQ (page().textureSection.isVisible(), expected == 2);
    }
    EXPECT_EQ (calls, 3) << "clicking the tab already chosen changes nothing";
}

TEST_F (SynthPageTest, UnlinkingStartsLayerBFromLayerA)
{
    using namespace pid;
    Window window (view.host);
    page().showLayer (1);
    // Calling timerCallback directly brings the link state up to date without waiting for the
    // timer.
    page().timerCallback();

    const Part linkedParts[] = { Part::filter, Part::ampEnv, Part::filterEnv };
    for (const auto part : linkedParts)
    {
        EXPECT_FALSE (section (1, part).isEnabled());
        // While B is linked, its filter and envelope sections are disabled, dimmed to 0.45 and
        // marked with a note.
        EXPECT_NEAR (section (1, part).getAlpha(), 0.45f, 0.01f);
        EXPECT_EQ (section (1, part).note, "LINKED TO A");
    }
    EXPECT_TRUE (section (1, Part::osc).isEnabled()) << "only the filter and envelopes follow A";

    // A with every one of its 17 values away from B's.
    const std::pair<int, float> aValues[] = { { filter_type, 3 },     { filter_cutoff, 900 }, { filter_reso, 0.6f },
                                              { filter_drive, 0.4f }, { filter_key, 0.8f },   { filter_env, -0.3f },
                                              { filter_vel, 0.7f },   { env1_attack, 0.9f },  { env1_decay, 2.5f },
                                              { env1_sustain, 0.3f }, { env1_release, 4.0f }, { env1_curve, 1 },
                                              { env2_attack, 0.2f },  { env2_decay, 1.5f },   { env2_sustain, 0.1f },
                                              { env2_release, 3.0f }, { env2_curve, 1 } };
    for (const auto& [index, value] : aValues)
        set (index, value);
    // A's env2_curve was set to 1, so setting B's to 0 makes all 17 of B's values differ from A's.
    set (env2_b_curve, 0);
    const auto bBefore = processor.currentValues();
    // Clearing the history makes the unlink click the only step that can be counted afterwards.
    forgetHistory();

    window.click (*page().linkPill, { 50, 13 });
    page().timerCallback();

    EXPECT_EQ (real (processor, layer_b_link), 0.0f);
    // This pairing relies on B's 17 parameters following filter_b_type in the same order as A's
    // follow filter_type.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (real (processor, filter_b_type + i), real (processor, filter_type + i)) << getParamSpec (filter_b_type + i).id;
    for (const auto part : linkedParts)
    {
        EXPECT_TRUE (section (1, part).isEnabled());
        EXPECT_FLOAT_EQ (section (1, part).getAlpha(), 1.0f);
        EXPECT_EQ (section (1, part).note, "");
    }

    EXPECT_EQ (undoLabels (processor).size(), 1) << "the unlink and the copies are one step";
    processor.undoManager.undo();
    EXPECT_EQ (real (processor, layer_b_link), 1.0f);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (real (processor, filter_b_type + i), bBefore[(size_t) (filter_b_type + i)]) << getParamSpec (filter_b_type + i).id;

    // Linking copies nothing; from the keyboard, unlinking copies as the mouse does.
    set (layer_b_link, 0.0f);
    set (filter_b_cutoff, 5000);
    window.click (*page().linkPill, { 50, 13 });
    EXPECT_EQ (real (processor, layer_b_link), 1.0f);
    EXPECT_NEAR (real (processor, filter_b_cutoff), 5000.0f, 1.0f);

    ASSERT_TRUE (window.focus (*page().linkPill));
    // Space on the focused pill unlinks it like a click does, copying A's 900 Hz cutoff into B.
    window.key (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (real (processor, layer_b_link), 0.0f);
    EXPECT_NEAR (real (processor, filter_b_cutoff), 900.0f, 1.0f);

    // Automation, undo and presets switching the link never copy.
    set (filter_b_cutoff, 5000);
    set (layer_b_link, 1.0f);
    // Switching the link through the parameter alone, as automation does, leaves B's 5000 Hz in
    // place.
    set (layer_b_link, 0.0f);
    EXPECT_NEAR (real (processor, filter_b_cutoff), 5000.0f, 1.0f);
}

TEST_F (SynthPageTest, TheLinkHintShowsOnLayerBWhileLinked)
{
    ScopedSkin skin (Skin::Vorn);
    const auto dim = getPalette (Skin::Vorn).textDim;
    // Counts the pixels in the strip to the right of the tabs (x 600 to 952, top 34 rows) brighter
    // than 0.8 of textDim's brightness, which is where the hint's text is painted.
    const auto hintPixels = [&]
    {
        const auto image = paintImage (view.host).getClippedImage ({ 600, 0, 352, 34 });
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > dim.getBrightness() * 0.8f)
                    ++n;
        return n;
    };

    page().showLayer (1);
    page().timerCallback();
    // More than 200 bright pixels is taken as the hint being shown; zero means it is not painted
    // at all.
    EXPECT_GT (hintPixels(), 200);
    page().showLayer (0);
    EXPECT_EQ (hintPixels(), 0);
    page().showLayer (1);
    set (pid::layer_b_link, 0.0f);
    page().timerCallback();
    EXPECT_EQ (hintPixels(), 0);
}

TEST_F (SynthPageTest, LoadAndClearAreUndoSteps)
{
    TempFolder temp;
    const auto first = writeWav (temp.file ("First.wav"), bells (44100.0, 0.5), 44100.0);
    const auto second = writeWav (temp.file ("Second.wav"), bells (22050.0, 0.3), 22050.0);
    const auto broken = temp.file ("Broken.wav");
    broken.replaceWithText ("not a sample at all");
    // One hundred samples of a constant is a sample that loads as a WAV but is refused as a
    // texture, as the loop below checks.
    const auto tiny = writeWav (temp.file ("Tiny.wav"), std::vector<float> (100, 0.5f), 44100.0);

    juce::StringArray statusLines;
    processor.onStatus = [&] (const juce::String& s) { statusLines.add (s); };

    ASSERT_TRUE (page().loadTextureFile (first));
    forgetHistory();
    ASSERT_TRUE (page().loadTextureFile (second));
    const auto* loaded = processor.getTexture();

    // A file that is not a WAV, one too short and one that does not exist each fail, keep the
    // second texture and its path, and report the file's name in upper case.
    for (const auto& bad : { broken, tiny, temp.file ("Nowhere.wav") })
    {
        SCOPED_TRACE (bad.getFileName());
        EXPECT_FALSE (page().loadTextureFile (bad));
        EXPECT_EQ (processor.getTexture(), loaded) << "the sound keeps its sample";
        EXPECT_EQ (processor.getTexturePath(), second.getFullPathName());
        EXPECT_EQ (statusLines.strings.getLast(), "TEXTURE NOT LOADED  |  " + bad.getFileName().toUpperCase());
    }
    EXPECT_EQ (undoLabels (processor), juce::StringArray ("TEXTURE  Second")) << "failed loads add no step";

    juce::String shell;
    page().reportStatus = [&] (const juce::String& s) { shell = s; };
    page().loadTextureFile (broken);
    EXPECT_EQ (shell, "TEXTURE NOT LOADED  |  BROKEN.WAV") << "the editor's status line takes over when it is set";

    page().clearTexture();
    EXPECT_EQ (processor.getTexture(), nullptr);
    EXPECT_EQ (processor.getTexturePath(), "");
    EXPECT_EQ (undoLabels (processor), juce::StringArray ("CLEAR TEXTURE", "TEXTURE  Second"));
    processor.undoManager.undo();
    ASSERT_NE (processor.getTexture(), nullptr);
    EXPECT_EQ (processor.getTexture()->name, "Second");
    // The first load counts as a step too, even though forgetHistory ran after it, because the
    // second load's step keeps the texture it replaced.
    processor.undoManager.undo();
    EXPECT_EQ (processor.getTexture()->name, "First") << "the load before it is a step too";

    // A sound whose sample is missing: CLEAR forgets the missing path as well.
    auto material = processor.currentMaterial();
    // The material names a file that does not exist, so applying it leaves a missing-texture path
    // instead of a texture.
    material.texture = temp.file ("Gone.wav").getFullPathName();
    processor.applyMaterial (material);
    EXPECT_EQ (processor.getMissingTexturePath(), material.texture);
    page().clearTexture();
    EXPECT_EQ (processor.getMissingTexturePath(), "");
    EXPECT_EQ (processor.currentMaterial().texture, "");
}
