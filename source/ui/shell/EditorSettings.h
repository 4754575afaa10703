#pragma once

#include "ui/Skin.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vorn::poly::ui
{
/** The editor's per-user settings file: the skin, the size and the last ticks of the random
    dock and the reset panel. Every write is saved at once. A file that cannot be read gives
    the defaults, and the next write replaces it with a sane one. */
class EditorSettings
{
public:
    static constexpr double minScale = 0.7;
    static constexpr double maxScale = 1.75;

    /** The settings file of this user; nullptr when its place cannot hold a file. */
    static std::unique_ptr<EditorSettings> open();

    /** The settings kept in `file` (tests keep theirs apart from the user's). */
    static std::unique_ptr<EditorSettings> openAt (const juce::File& file);

    /** Where open() keeps the file: the platform's folder for application settings. */
    static juce::File defaultFile();

    /** SPACE unless the file stores the VORN skin (0). */
    Skin skin() const;

    /** The stored size, clamped into 0.7 .. 1.75; 1.0 when there is none or it is no number. */
    double scale() const;

    juce::String text (const juce::String& key) const;

    void setSkin (Skin skin);
    void setScale (double scale);
    void setText (const juce::String& key, const juce::String& value);

    const juce::File& getFile() const noexcept { return file; }

    /** The file itself, for the panels that keep their own keys in it. */
    juce::PropertiesFile& properties() noexcept { return *props; }

private:
    explicit EditorSettings (const juce::File& file);
    void store (const juce::String& key, const juce::var& value);

    juce::File file;
    std::unique_ptr<juce::PropertiesFile> props;
};

/** What the MIDI-triggered roll changes and how much, as the random dock stores it. */
struct RandomChoice
{
    float amount = 0.6f;
    juce::StringArray parts { "OSC", "FILTER", "ENV", "FX" };
};

/** Reads "amount|PART PART ...": the whole number before the first "|" clamped to 0 .. 100
    and divided by 100, then the parts separated by spaces. Text without a "|" gives the
    defaults: 0.6 and OSC, FILTER, ENV, FX. */
RandomChoice parseRandomChoice (const juce::String& stored);
} // namespace vorn::poly::ui
