#include "ui/shell/EditorSettings.h"

#include "patch/SafeXml.h"

#include <cmath>
#include <optional>

namespace vorn::poly::ui
{
namespace
{
constexpr int saveDelayMs = 3000;
constexpr juce::int64 maxFileBytes = 1 << 20; // far more than the four keys ever take

const juce::String skinKey = "skin", scaleKey = "scale";

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "VORN VUZO";
    o.folderName = "Kestrimo";
    o.filenameSuffix = "settings";
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = saveDelayMs;
    return o;
}

/** True when JUCE's reader can safely be given the file: a small text file of valid UTF-8
    that starts as XML. Its parser hangs on some broken texts, and its binary reader trusts
    the item count it finds. */
bool isReadable (const juce::File& f)
{
    if (f.getSize() > maxFileBytes)
        return false;
    juce::MemoryBlock bytes;
    if (! f.loadFileAsData (bytes))
        return false;
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    if (! isSafeXmlText (text, size))
        return false;
    for (size_t i = 0; i < size; ++i)
        if (! juce::CharacterFunctions::isWhitespace (text[i]) && (juce::uint8) text[i] != 0xef
            && (juce::uint8) text[i] != 0xbb && (juce::uint8) text[i] != 0xbf)
            return text[i] == '<';
    return true;
}

/** A stored number, or nothing when the text is not a plain finite decimal. */
std::optional<double> plainNumber (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE") || ! t.containsAnyOf ("0123456789"))
        return std::nullopt;
    const double v = t.getDoubleValue();
    return std::isfinite (v) ? std::optional<double> (v) : std::nullopt;
}
} // namespace

juce::File EditorSettings::defaultFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE would put the folder straight into the home folder; settings belong in ~/.config.
    const auto o = fileOptions();
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (o.folderName)
        .getChildFile (o.applicationName + "." + o.filenameSuffix);
   #else
    return fileOptions().getDefaultFile();
   #endif
}

std::unique_ptr<EditorSettings> EditorSettings::open()
{
    return openAt (defaultFile());
}

std::unique_ptr<EditorSettings> EditorSettings::openAt (const juce::File& f)
{
    if (f == juce::File() || f.isDirectory())
        return nullptr;
    return std::unique_ptr<EditorSettings> (new EditorSettings (f));
}

EditorSettings::EditorSettings (const juce::File& f)
    : file (f)
{
    // An unreadable file goes, so the defaults apply and the next write starts it afresh.
    if (file.existsAsFile() && ! isReadable (file))
        file.deleteFile();
    props = std::make_unique<juce::PropertiesFile> (file, fileOptions());
}

Skin EditorSettings::skin() const
{
    // Only a stored whole number 0 means VORN; anything else, "abc" too, keeps the default.
    const auto stored = text (skinKey).trim();
    const bool whole = stored.isNotEmpty() && stored.containsOnly ("+-0123456789") && stored.containsAnyOf ("0123456789");
    return whole && stored.getIntValue() == 0 ? Skin::Vorn : Skin::Space;
}

double EditorSettings::scale() const
{
    const auto stored = plainNumber (text (scaleKey));
    return stored ? juce::jlimit (minScale, maxScale, *stored) : 1.0;
}

juce::String EditorSettings::text (const juce::String& key) const
{
    return props->getValue (key);
}

void EditorSettings::setSkin (Skin s)
{
    store (skinKey, s == Skin::Space ? 1 : 0);
}

void EditorSettings::setScale (double s)
{
    store (scaleKey, juce::jlimit (minScale, maxScale, s));
}

void EditorSettings::setText (const juce::String& key, const juce::String& value)
{
    store (key, value);
}

void EditorSettings::store (const juce::String& key, const juce::var& value)
{
    // Whatever is written, the size and skin go back as the values they are read as, so a
    // broken entry does not outlive the next change.
    if (props->containsKey (skinKey) && key != skinKey)
        props->setValue (skinKey, skin() == Skin::Space ? 1 : 0);
    if (props->containsKey (scaleKey) && key != scaleKey)
        props->setValue (scaleKey, scale());
    props->setValue (key, value);
    props->saveIfNeeded();
}

RandomChoice parseRandomChoice (const juce::String& stored)
{
    RandomChoice choice;
    if (! stored.containsChar ('|'))
        return choice;

    choice.amount = (float) juce::jlimit (0, 100, stored.upToFirstOccurrenceOf ("|", false, false).getIntValue()) / 100.0f;
    choice.parts.clear();
    choice.parts.addTokens (stored.fromFirstOccurrenceOf ("|", false, false), " ", "");
    choice.parts.removeEmptyStrings();
    return choice;
}
} // namespace vorn::poly::ui
