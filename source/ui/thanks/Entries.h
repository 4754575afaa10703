#pragma once

#include <cstdint>
#include <span>

namespace vorn::thanks
{
/** What an entry of the credits is, and so how the page lays it out. */
enum Kind : std::int32_t
{
    heading = 0,  // a group heading, small and widely spaced
    person = 1,   // a name, flowed with its neighbours into centred rows
    work = 2,     // the published work the names after it made, one quiet line
    closing = 3,  // the closing line and its sentence
    featured = 4, // the dedication: a large name and a sentence
};

struct Entry
{
    std::int32_t kind;
    const char* text;
    const char* second; // the sentence of a dedication or of the closing line
};

/** The people behind the synthesizer, in page order. */
extern const std::span<const Entry> entries;
} // namespace vorn::thanks
