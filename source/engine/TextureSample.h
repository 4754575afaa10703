#pragma once

#include <array>
#include <string>
#include <vector>

namespace vorn::poly
{
/** A texture: mono frames at the file's own rate (never resampled), peak-normalised when
    decoded. Immutable once handed to the engine. */
struct TextureSample
{
    int numFrames() const noexcept { return (int) data.size(); }

    std::vector<float> data;
    double sampleRate = 0.0;
    std::string name; // the file name without extension
};

/** The grain envelope: a Hann window of 512 steps, w[k] = 0.5 - 0.5 cos (2 pi k / 512), and
    a closing w[512] = 0 so interpolation past the last step lands on silence. Built once. */
const std::array<float, 513>& window() noexcept;
} // namespace vorn::poly
