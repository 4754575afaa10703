/*
 * Guards reading and writing of XML files. Raw bytes are screened before JUCE parses them, the
 * parsed tree is rejected if any element repeats an attribute name, and saves go through a hidden
 * temporary file beside the target. safeNumber turns stored properties into doubles, sending text
 * through readNumber rather than JUCE's own conversion.
 */
#include "patch/SafeXml.h"

#include "patch/NumberText.h"

#include <cstring>
#include <string_view>

namespace vorn
{
bool isSafeXmlText (const char* text, std::size_t size)
{
    // The view stops at the first zero byte or at `size`, whichever comes first.
    // parseXmlFileSafely cuts its text at the same point, so the parser sees exactly the bytes
    // checked here.
    const std::string_view s (text, strnlen (text, size));
    if (! juce::CharPointer_UTF8::isValidString (s.data(), (int) s.size()))
        return false;

    // Skips leading whitespace and the UTF-8 byte-order-mark bytes. An opening "<?" here is the
    // document's own declaration and is allowed once, provided it closes with "?>".
    auto start = s.find_first_not_of (" \t\r\n\xEF\xBB\xBF");
    if (start != std::string_view::npos && s.substr (start, 2) == "<?")
    {
        const auto end = s.find ("?>", start + 2);
        if (end == std::string_view::npos)
            return false;
        start = end + 2;
    }
    // Empty text, or text that is only whitespace, passes. Otherwise any later "<?" anywhere
    // rejects the whole file.
    return start == std::string_view::npos || s.find ("<?", start) == std::string_view::npos;
}

bool hasRepeatedAttribute (const juce::XmlElement& xml)
{
    const int count = xml.getNumAttributes();
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (xml.getAttributeName (i) == xml.getAttributeName (j))
                return true;

    for (const auto* child : xml.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return nullptr;

    const auto* text = static_cast<const char*> (bytes.getData());
    if (! isSafeXmlText (text, bytes.getSize()))
        return nullptr;
    // Parsed only after the check above, and then tested for repeated attributes. Any failure
    // gives nullptr, never a partial tree.
    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) strnlen (text, bytes.getSize())));
    return xml != nullptr && ! hasRepeatedAttribute (*xml) ? std::move (xml) : nullptr;
}

bool writeXmlSafely (const juce::XmlElement& xml, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // Starts with a dot so preset listings that ignore hidden files skip it. A random hex part
    // keeps two saves of the same file from sharing one temporary name.
    const auto partial = file.getSiblingFile ("." + file.getFileName() + "."
                                              + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                              + ".partial");
    juce::TemporaryFile temp (file, partial);
    return xml.writeTo (temp.getFile()) && temp.overwriteTargetFileWithTemporary();
}

double safeNumber (const juce::var& value)
{
    if (! value.isString())
        return (double) value;

    return readNumber (value.toString().toRawUTF8());
}
} // namespace vorn
