#pragma once

#include "engine/lanes/LaneAccess.h"

namespace vorn::poly
{
/** Coloured noise: white noise and its one-pole low-pass (900 Hz) blended by a colour
    control. Colour 0 gives 2.5 x the low-passed noise, 0.5 plain white, 1 white minus its
    low-passed part. The caller supplies the white sample (-1..1), drawn from the voice's
    own generator. */
class NoiseSource
{
public:
    static constexpr double cornerHz = 900.0;

    NoiseSource() noexcept;

    void setSampleRate (double sampleRate) noexcept;
    void setColour (float newColour) noexcept { colour = newColour; }
    void reset() noexcept { low = 0.0f; }

    float process (float white) noexcept;

private:
    friend class vorn::poly::lanes::LaneGather;

    float coefficient = 0.0f;
    float colour = 0.5f;
    float low = 0.0f;
};
} // namespace vorn::poly
