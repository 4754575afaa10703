#pragma once

#include "engine/TextureSample.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vorn::poly
{
/** Decodes a WAV, AIFF, FLAC or Ogg-Vorbis file into a texture: at most its first 60 s, the
    first two channels averaged to mono (further channels ignored), integer data converted to
    float, and the peak scaled to 0.89 unless the file is silent (peak <= 1e-4).

    Returns nothing when no format reads the file, when it has fewer than 256 frames or no
    valid rate, or when its header promises more audio than the file holds. */
std::unique_ptr<TextureSample> readTextureFile (const juce::File& file);
} // namespace vorn::poly
