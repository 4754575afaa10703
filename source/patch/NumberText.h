#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vorn
{
// Numbers in stored sounds and value texts always use '.' as the decimal point. The C library's
// readers follow LC_NUMERIC, and JUCE's number texts follow the C++ global locale, either of
// which a host may have set to a decimal comma.

/** Reads the number at the start of `text`: blanks and a sign may lead, an exponent may follow;
    "inf" and "nan" read as themselves, overflow gives an infinity and underflow 0. `consumed`
    receives the count of characters read: 0 when the text holds no number, which reads as 0. */
double readNumber (const char* text, std::size_t* consumed = nullptr) noexcept;

/** The shortest text that reads back as the same float ("0.85", "1234.5", "1e+30"). */
juce::String numberText (float value);

/** `value` with a fixed count of decimals ("0.50", "6.00"). */
juce::String fixedText (double value, int decimals);
} // namespace vorn
