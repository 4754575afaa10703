#include "engine/lanes/LanePath.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr int skipped = 77;
}

// JUCE's message manager and singletons exist for the whole run, as in a host.
// VORN_LANES (scalar, sse or avx2) makes every engine render its voices that way; a path this
// machine cannot run skips the whole run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (const char* name = std::getenv ("VORN_LANES"))
    {
        const auto path = vorn::poly::lanePathFromName (name);
        if (! path)
        {
            std::cerr << "VORN_LANES must be scalar, sse or avx2, not " << name << "\n";
            return 2;
        }
        if (! vorn::poly::isLanePathAvailable (*path))
        {
            std::cout << "This machine has no " << name << " lanes: skipped\n";
            return skipped;
        }
        vorn::poly::setDefaultLanePath (*path);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
