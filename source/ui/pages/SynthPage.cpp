/*
 * Builds the synth page: layer A, layer B and a texture view chosen by tabs, above an
 * always-visible row with SOURCES, FM and OUTPUT. Each layer's sections come from two tables: the
 * parameter ids of each layer by role, and a plan of section titles, knobs and header choices,
 * joined through member pointers. A 125 ms timer polls the LINK parameter; while it is on, layer
 * B's filter and envelope sections are dimmed and disabled. Switching LINK off copies A's values
 * into B. Loading or clearing a texture sample is recorded as a named material undo step.
 */
#include "ui/pages/SynthPage.h"

#include "patch/HistoryNames.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/Chip.h"
#include "ui/controls/ParamChange.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/TargetPill.h"

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

// LINK changes from the host or from undo show within an eighth of a second.
constexpr int timerMs = 125;
constexpr int gap = 12;
// Alpha for B's sections while they follow A.
constexpr float linkedAlpha = 0.45f;
const juce::String linkedNote = "LINKED TO A";
const juce::String linkedHint = "Layer B uses layer A's filter and envelopes. Switch LINK off to shape B on its own.";
const juce::String linkTip = "On: layer B uses layer A's filter and envelopes. Off: B gets its own (starting from A's).";
// Patterns for the file chooser, separated by semicolons.
const juce::String sampleFiles = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3;*.m4a;*.caf";

// Unlinking copies A's filter and envelopes into B's, which sit in the same order.
static_assert (env2_curve - filter_type == env2_b_curve - filter_b_type);

/** Every parameter a layer's sections show, by role. */
struct LayerParams
{
    // Each field holds a parameter id; the fields group them as oscillator, filter, amp envelope,
    // filter envelope and sends.
    int on, shape, pw, super, detune, sides, oct, semi, fine, level;
    int filterType, cutoff, reso, drive, env, key, vel;
    int ampA, ampD, ampS, ampR, ampCurve;
    int filterA, filterD, filterS, filterR, filterCurve;
    int echo, space, send1, send2;
};

// Index 0 is layer A and index 1 is layer B. A's filter and envelope ids carry no letter.
const LayerParams layerParams[2] = {
    { osc_a_on, osc_a_shape, osc_a_pw, osc_a_super, osc_a_detune, osc_a_super_mix, osc_a_oct, osc_a_semi, osc_a_fine,
      osc_a_level, filter_type, filter_cutoff, filter_reso, filter_drive, filter_env, filter_key, filter_vel,
      env1_attack, env1_decay, env1_sustain, env1_release, env1_curve, env2_attack, env2_decay, env2_sustain,
      env2_release, env2_curve, echo_send_a, space_send_a, send1_send_a, send2_send_a },
    { osc_b_on, osc_b_shape, osc_b_pw, osc_b_super, osc_b_detune, osc_b_super_mix, osc_b_oct, osc_b_semi, osc_b_fine,
      osc_b_level, filter_b_type, filter_b_cutoff, filter_b_reso, filter_b_drive, filter_b_env, filter_b_key,
      filter_b_vel, env1_b_attack, env1_b_decay, env1_b_sustain, env1_b_release, env1_b_curve, env2_b_attack,
      env2_b_decay, env2_b_sustain, env2_b_release, env2_b_curve, echo_send_b, space_send_b, send1_send_b,
      send2_send_b },
};

using Role = int LayerParams::*;

struct KnobPlan
{
    // A member pointer into LayerParams, so one plan picks the right id from either layer's row.
    Role role;
    const char* label;
};

/** A layer section: its title (the layer's letter follows), its knobs, and the choice bar in
    its header with the bar's width (none for OSC and ROUTING, whose headers are switches). */
struct SectionPlan
{
    const char* title;
    std::vector<KnobPlan> knobs;
    Role choice = nullptr;
    int choiceWidth = 0;
};

// A plan's position is both its index in a layer's sections and the value compared with Layer::osc
// and Layer::routing, so this order must match those constants.
const std::vector<SectionPlan>& sectionPlans()
{
    using L = LayerParams;
    // Built once on first use. Titles end in a space so the layer letter can follow.
    static const std::vector<SectionPlan> plans {
        { "OSC ",
          { { &L::shape, "SHAPE" }, { &L::pw, "PW" }, { &L::detune, "DETUNE" }, { &L::sides, "SIDES" },
            { &L::oct, "OCT" }, { &L::semi, "SEMI" }, { &L::fine, "FINE" }, { &L::level, "LEVEL" } } },
        { "ROUTING ", { { &L::echo, "ECHO" }, { &L::space, "SPACE" }, { &L::send1, "SEND 1" }, { &L::send2, "SEND 2" } } },
        { "FILTER ",
          { { &L::cutoff, "CUTOFF" }, { &L::reso, "RESO" }, { &L::drive, "DRIVE" }, { &L::env, "ENV" }, { &L::key, "KEY" },
            { &L::vel, "VEL" } },
          &L::filterType, 230 },
        { "AMP ENV ", { { &L::ampA, "A" }, { &L::ampD, "D" }, { &L::ampS, "S" }, { &L::ampR, "R" } }, &L::ampCurve, 118 },
        { "FILTER ENV ",
          { { &L::filterA, "A" }, { &L::filterD, "D" }, { &L::filterS, "S" }, { &L::filterR, "R" } },
          &L::filterCurve, 118 },
    };
    return plans;
}

/** A header item with the width the section lays it out at. */
template <typename C>
C& sized (C& c, int width)
{
    // Header items are 22 units high.
    c.setSize (width, 22);
    return c;
}

void addKnobs (Section& section, VornPolyProcessor& p, std::initializer_list<std::pair<int, const char*>> knobs)
{
    for (const auto& [index, label] : knobs)
        section.addKnob (p, index, label);
}
} // namespace

SynthPage::SynthPage (VornPolyProcessor& p)
    : processor (p)
{
    for (int layer = 0; layer < 2; ++layer)
        buildLayer (layer);

    textureSection.title = "TEXTURE";
    // The remaining texture headers and floating buttons are laid out by the section, apart from
    // LOAD and CLEAR, which resized places.
    sized (textureSection.addHeader<Chip> (p, tex_layer), 116);
    textureSection.addHeader<Pill> (p, tex_keytrack, "KEYTRACK", false);
    textureDisplay = std::make_unique<TextureDisplay> (p);
    textureSection.addAndMakeVisible (*textureDisplay);
    textureSection.side = textureDisplay.get();
    loadButton = &textureSection.addFloating<juce::TextButton> ("LOAD");
    clearButton = &textureSection.addFloating<juce::TextButton> ("CLEAR");
    for (auto* b : { loadButton, clearButton })
        b->getProperties().set ("style", "pill");
    loadButton->setTooltip ("Load a sample for the grains (or drop one anywhere on the window)");
    clearButton->setTooltip ("Take the sample away; UNDO brings it back");
    loadButton->onClick = [this] { loadTextureWithChooser(); };
    clearButton->onClick = [this] { clearTexture(); };

    grainsSection.title = "GRAINS";
    addKnobs (grainsSection, p,
              { { tex_level, "LEVEL" }, { tex_position, "POSITION" }, { tex_size, "SIZE" }, { tex_density, "DENSITY" },
                { tex_spray, "SPRAY" }, { tex_scan, "SCAN" }, { tex_pitch, "PITCH" } });

    sourcesSection.title = "SOURCES";
    // Each chip gets its own header width.
    for (const auto& [index, width] : { std::pair { sub_oct, 52 }, { sub_shape, 84 }, { sub_layer, 84 }, { noise_layer, 100 } })
        sized (sourcesSection.addHeader<Chip> (p, index), width);
    addKnobs (sourcesSection, p, { { sub_level, "SUB" }, { noise_level, "NOISE" }, { noise_color, "COLOR" }, { drift, "DRIFT" } });

    fmSection.title = "FM";
    sized (fmSection.addHeader<Chip> (p, osc_b_ratio), 70);
    addKnobs (fmSection, p, { { osc_b_fm, "A > B" }, { fm_b_a, "B > A" }, { fm_feedback_a, "FB A" }, { fm_feedback_b, "FB B" } });

    outputSection.title = "OUTPUT";
    addKnobs (outputSection, p, { { amp_level, "LEVEL" }, { amp_vel, "VELOCITY" }, { voice_spread, "SPREAD" } });

    for (auto* s : { &textureSection, &grainsSection, &sourcesSection, &fmSection, &outputSection })
        addChildComponent (*s);

    layerTabs.onSelect = [this] (int index) { showLayer (index); };
    addAndMakeVisible (layerTabs);

    linkPill = std::make_unique<Pill> (p, layer_b_link, "LINK TO A", false);
    linkPill->setTooltip (linkTip);
    linkPill->setDescription (linkTip);
    linkPill->onPressed = [this] (bool on)
    {
        if (! on)
            copyAToB();
    };
    addChildComponent (*linkPill);

    // Built as linked, then brought to the real state at once rather than a tick later.
    applyLink (linked);
    // Reads the real LINK value at once and calls applyLink if it differs from the linked state
    // the page was built with.
    timerCallback();
    showLayer (layerA);
    startTimer (timerMs);
}

SynthPage::~SynthPage() = default;

void SynthPage::buildLayer (int layer)
{
    auto& p = processor;
    const auto& params = layerParams[layer];
    auto& block = layers[(size_t) layer];
    const juce::String letter = layer == 0 ? "A" : "B";

    const auto& plans = sectionPlans();
    for (size_t part = 0; part < plans.size(); ++part)
    {
        const auto& plan = plans[part];
        auto section = std::make_unique<Section>();
        // For example "FILTER " + "B" gives "FILTER B".
        section->title = plan.title + letter;

        if (part == Layer::osc)
        {
            section->addHeader<Pill> (p, params.on, "ON", false);
            section->addHeader<Pill> (p, params.super, "SUPER", false);
            // SYNC exists only on layer B.
            if (layer == 1)
                section->addHeader<Pill> (p, osc_b_sync, "SYNC", false);
        }
        else if (part == Layer::routing)
        {
            // One TargetPill per effects bus, each told which layer it routes.
            section->addHeader<TargetPill> (p, fx1_target, layer, "FX 1");
            section->addHeader<TargetPill> (p, fx2_target, layer, "FX 2");
        }
        else
        {
            // The remaining sections get a segmented choice for the plan's parameter, at the
            // plan's width.
            sized (section->addHeader<Segmented> (p, params.*plan.choice), plan.choiceWidth);
        }

        for (const auto& knob : plan.knobs)
            section->addKnob (p, params.*knob.role, knob.label);

        // Added hidden, like the other sections; showLayer decides visibility.
        addChildComponent (*section);
        block.sections[part] = std::move (section);
    }

    auto& osc = *block.sections[Layer::osc];
    block.wave = std::make_unique<WaveDisplay> (p, layer);
    osc.addAndMakeVisible (*block.wave);
    osc.side = block.wave.get();
    // The waveform occupies a 150-unit side area of the OSC section.
    osc.sideWidth = 150;
}

void SynthPage::showLayer (int newView)
{
    // Clamped to the three views 0-2.
    view = juce::jlimit (0, 2, newView);
    layerTabs.selected = view;
    layerTabs.repaint();

    for (int layer = 0; layer < 2; ++layer)
        for (auto& section : layers[(size_t) layer].sections)
            section->setVisible (view == layer);
    linkPill->setVisible (view == layerB);
    textureSection.setVisible (view == texture);
    grainsSection.setVisible (view == texture);
    // The bottom row shows in every view.
    for (auto* s : { &sourcesSection, &fmSection, &outputSection })
        s->setVisible (true);

    // Lays out again before repainting, so the newly visible sections have up-to-date bounds.
    resized();
    repaint();
}

void SynthPage::resized()
{
    const int w = getWidth(), h = getHeight();

    // The tab strip is at most 34 high.
    const int t = std::min (h, 34);
    const int tabsWidth = std::min (w, 450);
    layerTabs.setBounds (0, 0, tabsWidth, t);
    const int rest = w - tabsWidth - 16;
    // With 110 or more units to spare the pill sits 16 right of the tabs; otherwise it shifts left
    // by half the shortfall. At w = 560, rest is 94, so x = 466 − 8 = 458.
    linkPill->setBounds (tabsWidth + std::min (w - tabsWidth, 16) - (110 - std::min (rest, 110)) / 2, (t - 26) / 2, 110, 26);

    const int y1 = t + gap;
    // Rows are 170 and 160 high at most, and the bottom row takes what is left. All are clamped at
    // zero: at h = 600, y1 = 46, y2 = 228, y3 = 400 and r3 = 200.
    const int r1 = std::clamp (h - y1, 0, 170);
    const int y2 = y1 + r1 + gap;
    const int r2 = std::clamp (h - y2, 0, 160);
    const int y3 = y2 + r2 + gap;
    const int r3 = std::max (h - y3, 0);

    const int envX = 400 + gap;
    // The envelopes split the space right of the filter. At w = 952, ampWidth is (952 − 412 − 12)
    // / 2 = 264, and FILTER ENV starts at 688.
    const int ampWidth = (w - envX - gap) / 2;
    // Both layers get identical bounds, since only one is visible at a time.
    for (auto& block : layers)
    {
        auto& s = block.sections;
        s[Layer::osc]->setBounds (0, y1, std::min (w, 600), r1);
        s[Layer::routing]->setBounds (600 + gap, y1, std::max (w - 600 - gap, 0), r1);
        s[Layer::filter]->setBounds (0, y2, std::min (w, 400), r2);
        s[Layer::ampEnv]->setBounds (envX, y2, std::max (ampWidth, 0), r2);
        s[Layer::filterEnv]->setBounds (envX + ampWidth + gap, y2, std::max (w - envX - ampWidth - gap, 0), r2);
    }

    textureSection.sideWidth = w - 16;
    textureSection.setBounds (0, 46, w, 190);
    grainsSection.setBounds (0, 248, w, 140);
    loadButton->setBounds (106, 10, 60, 22);
    clearButton->setBounds (172, 10, 60, 22);

    const int sourcesWidth = std::min (w, 444);
    const int fmX = sourcesWidth + gap;
    // At w = 952: SOURCES is 444 wide, FM starts at 456 and is 304 wide, and OUTPUT starts at 772
    // and is 180 wide.
    const int fmWidth = std::clamp (w - fmX, 0, 304);
    const int outputX = fmX + fmWidth + gap;
    sourcesSection.setBounds (0, y3, sourcesWidth, r3);
    fmSection.setBounds (fmX, y3, fmWidth, r3);
    outputSection.setBounds (outputX, y3, std::max (w - outputX, 0), r3);
}

void SynthPage::paint (juce::Graphics& g)
{
    // The hint appears only on layer B while it is linked.
    if (view != layerB || ! linked)
        return;
    // The hint starts 150 past the tabs, beyond the link pill, and wraps to at most two lines.
    const int x = layerTabs.getRight() + 150;
    g.setColour (palette().textDim);
    g.setFont (LookAndFeel::font (13.0f));
    g.drawFittedText (linkedHint, { x, 0, std::max (getWidth() - x, 0), layerTabs.getHeight() }, juce::Justification::centredLeft, 2,
                      1.0f);
}

void SynthPage::timerCallback()
{
    const bool on = realValue (processor, layer_b_link) >= 0.5f;
    if (on != linked)
        applyLink (on);
}

void SynthPage::applyLink (bool on)
{
    linked = on;
    auto& b = layers[1].sections;
    // Only B's filter and envelope sections follow A; the oscillator and routing sections stay
    // editable.
    for (auto part : { Layer::filter, Layer::ampEnv, Layer::filterEnv })
    {
        b[part]->setEnabled (! on);
        b[part]->setAlpha (on ? linkedAlpha : 1.0f);
        b[part]->note = on ? linkedNote : juce::String();
    }
    repaint();
}

void SynthPage::copyAToB()
{
    // Inclusive over the filter-to-envelope block. The static_assert keeps B's block in the same
    // order, so offset i maps filter_type + i to filter_b_type + i.
    for (int i = 0; i <= env2_curve - filter_type; ++i)
    {
        auto& target = processor.param (filter_b_type + i);
        // The real value is converted to each target's own 0-1 range.
        const float value = realValue (processor, filter_type + i);
        // Each copy is a complete gesture, so the host sees every one as an edit.
        target.beginChangeGesture();
        target.setValueNotifyingHost (target.convertTo0to1 (value));
        target.endChangeGesture();
    }
    // Flushed now, the copies join the unlink's undo step.
    processor.tree.copyState();
}

void SynthPage::loadTextureWithChooser()
{
    // Kept as a member because launchAsync needs the chooser alive until its callback runs.
    chooser = std::make_unique<juce::FileChooser> ("Load a TEXTURE sample",
                                                   juce::File::getSpecialLocation (juce::File::userMusicDirectory), sampleFiles);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<SynthPage> (this)] (const juce::FileChooser& c)
                          {
                              const auto file = c.getResult();
                              if (safe != nullptr && file != juce::File())
                                  safe->loadTextureFile (file);
                          });
}

bool SynthPage::loadTextureFile (const juce::File& file)
{
    // Captured before loading, so the undo step can restore the previous sample.
    const auto before = processor.currentMaterial();
    // A failed load reports the file name and adds no undo step.
    if (! processor.loadTexture (file))
    {
        status ("TEXTURE NOT LOADED  |  " + file.getFileName().toUpperCase());
        return false;
    }

    // Pending parameter edits are flushed before the new transaction opens, so the texture step is
    // named after the file and holds only the sample change.
    processor.tree.copyState();
    processor.undoManager.beginNewTransaction (historyName ("TEXTURE  " + file.getFileNameWithoutExtension()));
    processor.addMaterialStep (before);
    return true;
}

void SynthPage::clearTexture()
{
    const auto before = processor.currentMaterial();
    // With no sample loaded there is nothing to clear and no step is recorded.
    if (before.texture.isEmpty())
        return;

    auto cleared = before;
    cleared.texture = {};
    processor.tree.copyState();
    processor.undoManager.beginNewTransaction (historyName ("CLEAR TEXTURE"));
    // The cleared material is applied first, then the step is recorded with the old material as
    // its undo state.
    processor.applyMaterial (cleared);
    processor.addMaterialStep (before);
}

void SynthPage::status (const juce::String& text)
{
    // The page's own reporter wins; otherwise the processor's onStatus is used, and with neither
    // the text is dropped.
    if (reportStatus)
        reportStatus (text);
    else if (processor.onStatus)
        processor.onStatus (text);
}
} // namespace vorn::poly::ui
