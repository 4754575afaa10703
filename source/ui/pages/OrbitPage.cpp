/*
 * HelpLabel paints its text with the line pitch narrowed to fit its box. OrbitPage puts the orrery
 * on the left, with its width limited to the page height, and stacks ORBIT, NOTES and SYSTEM in
 * the column to its right. Each SYSTEM button changes the planet pattern through editPattern,
 * which takes a snapshot of the pattern words first and then hands them to the processor as one
 * named step. The orrery's status messages go to setStatusReporter's function, or else to the
 * processor's onStatus.
 */
#include "ui/pages/OrbitPage.h"

#include "patch/HistoryNames.h"
#include "ui/LookAndFeel.h"
#include "ui/controls/Chip.h"
#include "ui/controls/Pill.h"
#include "ui/controls/Segmented.h"

namespace vorn::poly::ui
{
namespace
{
using namespace pid;

constexpr int gap = 12;

const char* const helpText = "CLICK A RING: ADD A PLANET\n"
                             "CLICK A PLANET: NEXT NOTE\n"
                             "DRAG: MOVE IT (TO ANOTHER RING TOO)\n"
                             "DOUBLE-CLICK: REMOVE  -  SHIFT: FINE POSITION\n"
                             "\n"
                             "KEYS: HOLD A CHORD, THE PLANETS PLAY IT";

} // namespace

void HelpLabel::paint (juce::Graphics& g)
{
    // Six lines of help in a box four lines tall: the lines close up (the blank one counts
    // half) so the last one, the KEYS hint, is never cut off.
    const auto face = getFont();
    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    const auto lines = juce::StringArray::fromLines (getText());
    float units = 0.0f;
    for (const auto& line : lines)
        units += line.isEmpty() ? 0.5f : 1.0f;
    // Example: a 40 px box with a 12.5 px font gives min(12.5, 40 / 5.5) = 7.27 px per line. The
    // floor of 1 unit keeps empty text from dividing by zero.
    const float pitch = std::min (face.getHeight(), area.getHeight() / std::max (units, 1.0f));

    g.setColour (palette().textDim);
    g.setFont (face);
    float y = area.getY();
    for (const auto& line : lines)
    {
        if (line.isEmpty())
        {
            y += 0.5f * pitch;
            continue;
        }
        // Each line gets a box of the full font height even when the pitch is smaller, so the
        // glyphs are not clipped. Only the label's horizontal justification is kept, and each line
        // is centred vertically in its box.
        g.drawText (line, area.withY (y).withHeight (face.getHeight()),
                    getJustificationType().getOnlyHorizontalFlags() | juce::Justification::verticallyCentred, true);
        y += pitch;
    }
}

OrbitPage::OrbitPage (VornPolyProcessor& p)
    : processor (p),
      orrery (p)
{
    orbitSection.title = "ORBIT";
    orbitSection.addHeader<Pill> (p, orbit_run, "RUN", true);
    orbitSection.addHeader<Chip> (p, orbit_rate).setSize (66, 22);
    orbitSection.addKnob (p, orbit_beams, "BEAMS");
    orbitSection.addKnob (p, orbit_gate, "GATE");
    orbitSection.addKnob (p, orbit_swing, "SWING");
    orbitSection.addKnob (p, orbit_gravity, "GRAVITY");
    orbitSection.addKnob (p, orbit_velocity, "VELOCITY");

    notesSection.title = "NOTES";
    notesSection.addHeader<Segmented> (p, orbit_source).setSize (110, 22);
    notesSection.addHeader<Pill> (p, orbit_latch, "LATCH", false);
    notesSection.addKnob (p, orbit_octave, "OCTAVE");
    notesSection.addFloating<Chip> (p, orbit_root);
    notesSection.addFloating<Chip> (p, orbit_scale);

    systemSection.title = "SYSTEM";
    bigBangButton.getProperties().set ("style", "acid");
    for (auto* b : { &pulsarButton, &tripletsButton, &spiralButton, &clearButton })
        b->getProperties().set ("style", "pill");
    bigBangButton.setTooltip ("BIG BANG: a new random system of 5 to 7 planets (UNDO brings the old one back)");
    pulsarButton.setTooltip ("PULSAR: a steady pulse in quarters, with a fast inner pair and a slow outer planet");
    tripletsButton.setTooltip ("TRIPLETS: three planets a third of a lap apart, against two");
    spiralButton.setTooltip ("SPIRAL: pairs of planets winding out from the sun");
    clearButton.setTooltip ("CLEAR: every planet gone (UNDO brings them back)");

    // These handlers capture `this`, so they must not run after the page is destroyed. BIG BANG
    // draws from the page's own `random`.
    bigBangButton.onClick = [this] { editPattern ("BIG BANG", [this] { processor.orbit.pattern.loadRandomPattern (random); }); };
    pulsarButton.onClick = [this] { editPattern ("PULSAR", [this] { processor.orbit.loadPattern (0); }); };
    tripletsButton.onClick = [this] { editPattern ("TRIPLETS", [this] { processor.orbit.loadPattern (1); }); };
    spiralButton.onClick = [this] { editPattern ("SPIRAL", [this] { processor.orbit.loadPattern (2); }); };
    clearButton.onClick = [this] { editPattern ("CLEAR", [this] { processor.orbit.pattern.clear(); }); };

    helpLabel.setText (helpText, juce::dontSendNotification);
    helpLabel.setFont (LookAndFeel::font (12.5f));
    helpLabel.setJustificationType (juce::Justification::topLeft);
    helpLabel.setInterceptsMouseClicks (false, false);

    for (auto* c : std::initializer_list<juce::Component*> { &bigBangButton, &pulsarButton, &tripletsButton, &spiralButton,
                                                             &clearButton, &helpLabel })
        systemSection.addAndMakeVisible (*c);

    for (auto* c : std::initializer_list<juce::Component*> { &orrery, &orbitSection, &notesSection, &systemSection })
        addAndMakeVisible (*c);

    // Installs the default reporter, the one that forwards to the processor.
    setStatusReporter (nullptr);
}

OrbitPage::~OrbitPage() = default;

void OrbitPage::setStatusReporter (std::function<void (const juce::String&)> reporter)
{
    // A null reporter selects the default. That default looks at processor.onStatus each time it
    // is called, so onStatus can be set or changed later.
    if (reporter == nullptr)
        reporter = [&p = processor] (const juce::String& text)
        {
            if (p.onStatus)
                p.onStatus (text);
        };
    orrery.onStatus = std::move (reporter);
}

void OrbitPage::editPattern (const juce::String& label, const std::function<void()>& change)
{
    // The words are taken before the change so that the step recorded below can give the old
    // pattern back.
    const auto before = processor.orbit.pattern.getWords();
    change();
    processor.addPatternStep (before, historyName ("ORBIT  " + label));
}

void OrbitPage::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = std::min (w, h);
    // The orrery is min(w, h) wide and as tall as the page.
    orrery.setBounds (0, 0, m, h);

    const int x = m + std::min (w - m, gap);
    const int c = w - x;
    // ORBIT takes up to 180 px and NOTES up to 150 px, with gaps of up to 12 px clamped to the
    // height left. SYSTEM gets the rest.
    orbitSection.setBounds (x, 0, c, std::min (h, 180));
    int y = orbitSection.getBottom();
    y += std::min (h - y, gap);
    notesSection.setBounds (x, y, c, std::min (h - y, 150));
    y = notesSection.getBottom();
    y += std::min (h - y, gap);
    systemSection.setBounds (x, y, c, h - y);

    // Both layouts read the section sizes just set, so they must run after the setBounds calls.
    layoutNotes();
    layoutSystem();
}

void OrbitPage::layoutNotes()
{
    const int sw = notesSection.getWidth(), sh = notesSection.getHeight();
    // The knob is the section width less 32, up to 90 px, and 0 when the section is under 33 px
    // wide.
    const int k = sw < 33 ? 0 : std::min (sw - 32, 90);
    notesSection.knobs.front()->setBounds (16, 48, k, std::max (sh - 48, 0));

    int i = 0;
    for (auto& chip : notesSection.floating)
    {
        // The chips sit to the right of the knob, 40 px apart, in the order the constructor added
        // them: ORBIT ROOT 70 px wide, then the scale 170 px wide.
        chip->setBounds (k + 26, 62 + 40 * i, i == 0 ? 70 : 170, 26);
        ++i;
    }
}

void OrbitPage::layoutSystem()
{
    const int sw = systemSection.getWidth(), sh = systemSection.getHeight();
    const int l = sw < 33 ? 0 : sw - 32;
    // o works out to max(sh - 58, 0), the height for the buttons and help from y = 52 down to 6 px
    // above the bottom. Example: h = 640 gives SYSTEM sh = 286, so o = 228.
    const int o = std::max (sh - 46, 12) - 12;

    const int h1 = std::min (o, 30);
    const int b = std::min (l, 110);
    bigBangButton.setBounds (16, 52, b, h1);
    // CLEAR is right-aligned and up to 70 px wide, and keeps up to 8 px from BIG BANG. Example: w
    // = 1000, h = 640 gives l = 316, so CLEAR is 70 px wide at x = 262.
    const int clearWidth = std::min (l - b - std::min (l - b, 8), 70);
    clearButton.setBounds (16 + l - clearWidth, 52, clearWidth, h1);

    const int t = std::min (o - h1, 10);
    const int y2 = 52 + h1 + t;
    const int h2 = std::min (o - h1 - t, 30);
    int x = 16, left = l;
    bool first = true;
    // Up to 100 px each with 8 px gaps. With l = 316 the three buttons fill the width exactly, at
    // 100 + 8 + 100 + 8 + 100.
    for (auto* button : { &pulsarButton, &tripletsButton, &spiralButton })
    {
        if (! first)
        {
            const int space = std::min (left, 8);
            x += space;
            left -= space;
        }
        first = false;
        const int width = std::min (left, 100);
        button->setBounds (x, y2, width, h2);
        x += width;
        left -= width;
    }

    // The help label gets the height left after both button rows and a gap of up to 12 px. In the
    // example above that is 228 - 70 = 158, so 146 px for the text.
    const int rest = o - h1 - t - h2;
    const int space = std::min (rest, 12);
    helpLabel.setBounds (16, y2 + h2 + space, l, rest - space);
}
} // namespace vorn::poly::ui
