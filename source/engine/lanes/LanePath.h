#pragma once

#include <optional>
#include <string_view>

namespace vorn::poly
{
/** How the engine renders its voices: one at a time (the reference), side by side in SSE2
    lanes (every x86-64 has them; eight voices as two interleaved fours), or eight in AVX2
    lanes. All three sound the same to the bit; the widest one the CPU runs is the default. */
enum class LanePath
{
    scalar,
    sse,
    avx2
};

/** True when this CPU (and its operating system) can run `path`. */
bool isLanePathAvailable (LanePath path) noexcept;

/** The widest path this CPU runs. */
LanePath widestLanePath() noexcept;

/** The path newly built engines take: the widest, unless VORN_LANES names another or it is
    set otherwise for a test or a measurement. A path the CPU cannot run falls back to the
    widest it can. */
LanePath defaultLanePath() noexcept;
void setDefaultLanePath (LanePath path) noexcept;

/** `path` if the CPU runs it, else the widest it can. */
LanePath availableLanePath (LanePath path) noexcept;

/** "scalar", "sse" or "avx2". */
const char* lanePathName (LanePath path) noexcept;
std::optional<LanePath> lanePathFromName (std::string_view name) noexcept;
} // namespace vorn::poly
