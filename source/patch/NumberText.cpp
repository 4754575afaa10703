/*
 * Converts numbers to and from text with '.' as the decimal point, whatever locale the host has
 * set. readNumber parses through strtod_l with a single "C" locale that is created on the first
 * call. The two writers use std::to_chars, which ignores locales, writing into stack buffers.
 */
#include "patch/NumberText.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>

namespace vorn
{
namespace
{
constexpr std::size_t maxNumberChars = 400; // a fixed-point double with a few decimals fits

// Turns a to_chars result into text; a failed conversion (errc set, for instance when the buffer
// is too small) yields an empty string.
juce::String fromChars (const char* first, std::to_chars_result result)
{
    return result.ec == std::errc() ? juce::String (first, (size_t) (result.ptr - first)) : juce::String();
}
} // namespace

double readNumber (const char* text, std::size_t* consumed) noexcept
{
    // Made once and never freed: it must outlive every reader.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", nullptr);

    char* end = nullptr;
    const double number = strtod_l (text, &end, cLocale);
    const auto used = (std::size_t) (end - text);

    if (consumed != nullptr)
        *consumed = used;
    return used == 0 ? 0.0 : number;
}

juce::String numberText (float value)
{
    char buffer[64];
    return fromChars (buffer, std::to_chars (buffer, buffer + sizeof (buffer), value));
}

juce::String fixedText (double value, int decimals)
{
    char buffer[maxNumberChars];
    return fromChars (buffer, std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals));
}
} // namespace vorn
