#include "engine/lanes/LanePath.h"

#include <atomic>
#include <cstdlib>

namespace vorn::poly
{
namespace
{
constexpr const char* names[] = { "scalar", "sse", "avx2" };

/** VORN_LANES (scalar, sse or avx2) forces a path for a whole run of any program, to compare
    the paths' sound and cost; otherwise, or when the CPU lacks it, the widest path. */
LanePath initialPath() noexcept
{
    if (const char* name = std::getenv ("VORN_LANES"))
        if (const auto path = lanePathFromName (name))
            return availableLanePath (*path);
    return widestLanePath();
}

std::atomic<LanePath>& chosenDefault() noexcept
{
    static std::atomic<LanePath> path { initialPath() };
    return path;
}
} // namespace

bool isLanePathAvailable (LanePath path) noexcept
{
    switch (path)
    {
        case LanePath::scalar:
            return true;

        case LanePath::sse:
#if defined(__x86_64__) || defined(_M_X64)
            return true;
#else
            return false;
#endif

        case LanePath::avx2:
#if defined(__x86_64__) && defined(__GNUC__)
            // Also checks that the operating system saves the wide registers. Safe before
            // the runtime's own constructors have run.
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2");
#else
            return false;
#endif
    }
    return false;
}

LanePath widestLanePath() noexcept
{
    for (auto path : { LanePath::avx2, LanePath::sse })
        if (isLanePathAvailable (path))
            return path;
    return LanePath::scalar;
}

LanePath availableLanePath (LanePath path) noexcept
{
    return isLanePathAvailable (path) ? path : widestLanePath();
}

LanePath defaultLanePath() noexcept
{
    return chosenDefault().load (std::memory_order_relaxed);
}

void setDefaultLanePath (LanePath path) noexcept
{
    chosenDefault().store (availableLanePath (path), std::memory_order_relaxed);
}

const char* lanePathName (LanePath path) noexcept
{
    return names[(int) path];
}

std::optional<LanePath> lanePathFromName (std::string_view name) noexcept
{
    for (int i = 0; i < 3; ++i)
        if (name == names[i])
            return (LanePath) i;
    return std::nullopt;
}
} // namespace vorn::poly
