#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vorn
{
/** True for text JUCE's XML parser can be given: valid UTF-8 with no processing instruction
    after the document's own declaration. (The parser loops forever on text that follows such
    an instruction inside an element, and reads past the end of invalid UTF-8.) The text ends at
    `size` bytes or its first zero byte. */
bool isSafeXmlText (const char* text, std::size_t size);

/** True when an element, or one inside it, names an attribute twice (the tree would read the
    first and write back the last). */
bool hasRepeatedAttribute (const juce::XmlElement& xml);

/** A property read as a number without JUCE's text-to-double conversion, whose exponent
    arithmetic overflows on text like "1e999999999", and with '.' as the decimal point under
    every locale. Text that holds no number reads as 0, as JUCE would read it; overflow gives
    an infinity and "nan" a NaN. */
double safeNumber (const juce::var& value);

/** Writes the XML beside `file` under a hidden name of its own, then moves it over the target:
    a crash or a full disk never leaves half a file where a good one was, nor a half-written
    copy that a listing by extension would show. False when nothing was written. */
bool writeXmlSafely (const juce::XmlElement& xml, const juce::File& file);

/** The file's XML, or nullptr when it is missing, unsafe, not XML or repeats an attribute. */
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file);
} // namespace vorn
