#pragma once

#include <algorithm>
#include <array>

namespace vorn::poly
{
/** Beats per sync division, "1/32" .. "4 BARS" (shared by LFO sync and the echo). */
inline constexpr std::array<double, 14> syncBeats { 0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5, 0.75,
                                                    2.0 / 3.0, 1.0, 1.5, 2.0, 4.0, 8.0, 16.0 };

/** One beat in seconds. Tempi of 20 BPM or less (including a missing tempo reported as 0)
    count as a 3 s beat, which keeps synced times finite. */
inline constexpr double beatSeconds (double bpm) noexcept
{
    return bpm > 20.0 ? 60.0 / bpm : 3.0;
}

/** Beats for a sync-division index, limited to the table. */
inline constexpr double divisionBeats (int index) noexcept
{
    return syncBeats[(size_t) std::clamp (index, 0, (int) syncBeats.size() - 1)];
}
} // namespace vorn::poly
