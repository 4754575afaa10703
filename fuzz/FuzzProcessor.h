#pragma once

#include "VornPolyProcessor.h"
#include "patch/StateTree.h"

#include <cstddef>
#include <cstdint>

namespace vorn::fuzz
{
/** JUCE and one processor for the whole run. The first call points HOME at a fresh temporary
    folder, so map and preset files never touch the user's. */
VornPolyProcessor& processor();

/** The temporary folder the run works in (removed at exit). */
juce::File scratchFolder();

/** Puts the processor back to the sound and empty MIDI map it started with, with no undo
    history and no retired textures, so every input starts from the same place. */
void restoreBaseline();

const vorn::poly::ParamValues& baselineValues();
const vorn::poly::Material& baselineMaterial();

/** Prints `what` and aborts (which the fuzzer records as a crash) unless `condition` holds. */
void require (bool condition, const char* what);

/** Every current value finite and inside its parameter's range. */
void requireSaneParameters (const VornPolyProcessor& p);

/** True when each value is within a hair of the other's, relative to its parameter's range. */
bool sameValues (const vorn::poly::ParamValues& a, const vorn::poly::ParamValues& b);

/** Any bytes as text: valid UTF-8 as itself, anything else byte by byte as Latin-1. */
juce::String bytesToText (const std::uint8_t* data, std::size_t size);
} // namespace vorn::fuzz
