#pragma once

#include <cstdint>

namespace vorn::poly
{
/** ORBIT's own beat clock. A position is an anchor beat plus a whole number of samples at the
    anchor's tempo (beats per sample), so thousands of short blocks add no rounding error of
    their own; a new tempo or a position the clock did not reach itself starts a new anchor. */
class OrbitClock
{
public:
    /** Makes `beat` the current position at `beatsPerSample`, keeping the anchor when the clock
        already stands exactly there at that tempo. */
    void follow (double beat, double beatsPerSample) noexcept
    {
        if (! (anchored && same (beatsPerSample, rate) && same (beat, position())))
        {
            anchorBeat = beat;
            rate = beatsPerSample;
            samples = 0;
            anchored = true;
        }
    }

    /** Moves on by `numSamples` and returns the new position in beats. */
    double advance (int numSamples) noexcept
    {
        samples += numSamples;
        return position();
    }

private:
    static bool same (double a, double b) noexcept { return ! (a < b) && ! (b < a); }
    double position() const noexcept { return anchorBeat + (double) samples * rate; }

    double anchorBeat = 0.0;
    double rate = 0.0;
    std::int64_t samples = 0;
    bool anchored = false;
};
} // namespace vorn::poly
