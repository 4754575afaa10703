#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vorn::render
{
/** What a vorn-render run was asked to do. */
struct Options
{
    juce::String midiFile;
    juce::String phrase;
    juce::String preset;
    juce::String texture;    // a sample file loaded as the texture before rendering
    std::vector<std::pair<int, float>> sets; // parameter index, real value
    double rate = 48000.0;
    int block = 512;
    double bpm = 120.0;
    double tailSeconds = 2.0;
    double seconds = 10.0;   // render length with --phrase none
    bool secondsGiven = false;
    bool play = false;       // the host transport runs from playPpq
    double playPpq = 0.0;
    juce::String outFile;
    juce::String savePreset; // the sound after --preset and --set, written as a .vornpoly file
    bool listPresets = false;
    juce::String reportDir;  // renders every factory preset on its category's phrase into here
    juce::String screenshot; // a PNG of the editor (or the control kit) instead of audio
    juce::String page;       // the editor page shown: pad, synth, mod, fx or orbit
    juce::String panel;      // an overlay panel opened first: random, reset, history or credits
    bool kit = false;        // the control kit's gallery instead of the editor
    juce::String skin = "space";
    double scale = 1.0;
    bool skinGiven = false;
    bool scaleGiven = false;
    std::optional<juce::int64> seed; // every random draw of the engine repeats for the same seed
    bool help = false;
};

/** Parses the command line. On bad input returns nothing and sets `error` to a one-line message. */
std::optional<Options> parseOptions (const juce::StringArray& args, juce::String& error);

juce::String usage();

/** The editor's pages and overlay panels as --page and --panel name them, in tab order. */
const juce::StringArray& pageNames();
const juce::StringArray& panelNames();
} // namespace vorn::render
