/*
 * The credits as one static table in page order. It opens with a dedication entry and ends with a
 * closing entry; between them, each heading starts a group in which work entries are followed by
 * the person entries credited for them. The thanks page walks this table once per layout and
 * places each entry by its kind, with names flowing into the column of the preceding work. Text is
 * UTF-8 with escaped accented letters, which the page decodes and capitalises itself. Only
 * featured and closing entries carry a second sentence; every other entry leaves it empty.
 */
#include "ui/thanks/Entries.h"

namespace vorn::thanks
{
namespace
{
// Every name here stands beside work of theirs that this synthesizer uses, and each line of
// work names something anyone can look up: a paper, a book, a library or a typeface.
const Entry list[] = {
    { featured, "Julius O. Smith III",
      "Co-author of the paper on alias-free classic analog waveforms that the band-limited edges "
      "of our oscillators grew from, and author of books on digital filters and audio signal processing that anyone may read for free." },

    { heading, "Oscillators", "" },
    { work, "Alias-Free Digital Synthesis of Classic Analog Waveforms, ICMC 1996", "" },
    { person, "Tim Stilson", "" },
    { person, "Julius O. Smith III", "" },
    { work, "Hard Sync Without Aliasing, ICMC 2001", "" },
    { person, "Eli Brandt", "" },
    { work, "Antialiasing Oscillators in Subtractive Synthesis, 2007", "" },
    { person, "Vesa V\u00e4lim\u00e4ki", "" },
    { person, "Antti Huovilainen", "" },

    { heading, "Filters", "" },
    { work, "The transistor ladder filter", "" },
    { person, "Robert Moog", "" },
    { work, "The Art of VA Filter Design", "" },
    { person, "Vadim Zavalishin", "" },
    { work, "Technical papers on the trapezoidal state-variable filter, Cytomic", "" },
    { person, "Andrew Simper", "" },

    { heading, "Reverb", "" },
    { work, "Natural Sounding Artificial Reverberation, 1962", "" },
    { person, "Manfred R. Schroeder", "" },
    { work, "Designing Multi-Channel Reverberators, 1982", "" },
    { person, "John Stautner", "" },
    { person, "Miller Puckette", "" },
    { work, "Digital Delay Networks for Designing Artificial Reverberators, 1991", "" },
    { person, "Jean-Marc Jot", "" },
    { person, "Antoine Chaigne", "" },

    { heading, "Decimation", "" },
    { work, "Multirate Digital Signal Processing, 1983", "" },
    { person, "Ronald E. Crochiere", "" },
    { person, "Lawrence R. Rabiner", "" },
    { work, "The Kaiser window, in our band-limited steps and our half-band decimator", "" },
    { person, "James F. Kaiser", "" },

    { heading, "Grains", "" },
    { work, "Acoustical Quanta and the Theory of Hearing, 1947", "" },
    { person, "Dennis Gabor", "" },
    { work, "Formalized Music, 1971", "" },
    { person, "Iannis Xenakis", "" },
    { work, "Real-Time Granular Synthesis with a Digital Signal Processor, 1988", "" },
    { person, "Barry Truax", "" },
    { work, "Microsound, 2001", "" },
    { person, "Curtis Roads", "" },

    { heading, "Framework and libraries", "" },
    { work, "JUCE", "" },
    { person, "Julian Storer", "" },
    { work, "LV2", "" },
    { person, "Steve Harris", "" },
    { person, "David Robillard", "" },
    { work, "FLAC", "" },
    { person, "Josh Coalson", "" },
    { work, "Ogg and Vorbis", "" },
    { person, "Christopher Montgomery", "" },
    { work, "FreeType", "" },
    { person, "David Turner", "" },
    { person, "Robert Wilhelm", "" },
    { person, "Werner Lemberg", "" },
    { work, "libpng", "" },
    { person, "Guy Eric Schalnat", "" },
    { person, "Andreas Dilger", "" },
    { person, "Glenn Randers-Pehrson", "" },
    { person, "Cosmin Truta", "" },
    { work, "libjpeg and libjpeg-turbo", "" },
    { person, "Thomas G. Lane", "" },
    { person, "Guido Vollbeding", "" },
    { person, "D. R. Commander", "" },
    { work, "zlib", "" },
    { person, "Jean-loup Gailly", "" },
    { person, "Mark Adler", "" },

    { heading, "Typefaces", "" },
    { work, "Saira Condensed, with the Omnibus-Type team", "" },
    { person, "Hector Gatti", "" },
    { work, "Syncopate, Astigmatic", "" },
    { person, "Brian J. Bonislawsky", "" },

    { closing, "And you", "Thank you for playing. Whatever you make with it belongs on this page too." },
};
} // namespace

// A view over the whole table with its length fixed at compile time; it refers to static storage,
// so it stays valid for the program's lifetime.
const std::span<const Entry> entries { list };
} // namespace vorn::thanks
