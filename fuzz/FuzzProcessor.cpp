/*
 * Shared set-up for the fuzz targets: one Run, built on the first call to any accessor, holds the
 * JUCE initialiser, a single processor and a snapshot of its starting tree, values and material.
 * Before JUCE starts, Run makes a fresh temporary folder, registers its removal at exit and points
 * HOME at it, so files the processor writes land there. restoreBaseline returns the processor to
 * that snapshot between inputs. require aborts with a message, which the fuzzer records as a
 * crash, and the remaining helpers check parameter ranges, compare values with a tolerance
 * relative to each range and turn arbitrary bytes into text.
 */
#include "FuzzProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn::fuzz
{
namespace
{
// restoreBaseline gives freeRetiredTextures a time this many milliseconds ahead of now, so every
// texture retired so far counts as due.
constexpr juce::uint32 textureRetireMs = 2001;

// Set once by Run; removeScratch reads it at exit and scratchFolder wraps it.
std::string scratchPath;

void removeScratch()
{
    std::error_code ignored;
    // The error_code overload reports a failed removal there instead of throwing during exit.
    std::filesystem::remove_all (scratchPath, ignored);
}

struct Run
{
    Run()
    {
        // Made without JUCE (whose temporary folder lives in HOME), and HOME set before JUCE
        // resolves any user folder, so the map and presets land in the scratch.
        auto pattern = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, which is why pattern.data() is passed
        // and pattern then holds the real folder path.
        require (mkdtemp (pattern.data()) != nullptr, "a scratch folder");
        scratchPath = pattern;
        std::atexit (removeScratch);
        // The final 1 overwrites any HOME already set.
        setenv ("HOME", scratchPath.c_str(), 1);

        juce = new juce::ScopedJuceInitialiser_GUI();
        processor = new VornPolyProcessor();
        // Taken right after construction; restoreBaseline replaces the live state with a copy of
        // this tree.
        baseline = processor->tree.copyState();
        values = processor->currentValues();
        material = processor->currentMaterial();
    }

    // Never deleted: JUCE's singletons must outlive the processor, and exit tears them down.
    juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    VornPolyProcessor* processor = nullptr;
    juce::ValueTree baseline;
    vorn::poly::ParamValues values {};
    vorn::poly::Material material;
};

Run& run()
{
    // A function-local static, so Run is built on the first call; it is heap-allocated and never
    // freed, so no destructor runs at exit.
    static Run* instance = new Run();
    return *instance;
}
} // namespace

VornPolyProcessor& processor() { return *run().processor; }

juce::File scratchFolder()
{
    // Called only so that Run exists; scratchPath is empty until Run has been built.
    run();
    return juce::File (scratchPath);
}

const vorn::poly::ParamValues& baselineValues() { return run().values; }
const vorn::poly::Material& baselineMaterial() { return run().material; }

void restoreBaseline()
{
    auto& r = run();
    auto& p = *r.processor;
    // A copy goes in, so later edits of the live state never reach the stored baseline.
    p.tree.replaceState (r.baseline.createCopy());
    p.applyMaterial (r.material);
    // An empty tree of the map type, loaded into the map, leaves it with no links.
    p.midiMap->fromTree (juce::ValueTree (vorn::poly::state::midiMapType), false);
    p.undoManager.clearUndoHistory();
    p.clearRandomState();
    p.freeRetiredTextures (juce::Time::getMillisecondCounter() + textureRetireMs);
}

void require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "vorn-fuzz: check failed: %s\n", what);
    std::abort();
}

void requireSaneParameters (const VornPolyProcessor& p)
{
    const auto current = p.currentValues();
    for (int i = 0; i < vorn::poly::numParams; ++i)
    {
        const auto& spec = vorn::poly::getParamSpec (i);
        const float v = current[(size_t) i];
        // NaN and infinities fail isfinite; NaN would also fail both range comparisons.
        if (std::isfinite (v) && v >= spec.min && v <= spec.max)
            continue;
        std::fprintf (stderr, "vorn-fuzz: %s = %g, outside %g .. %g\n", spec.id.toRawUTF8(), (double) v,
                      (double) spec.min, (double) spec.max);
        // Aborts at the first parameter out of range, so only that one is printed.
        require (false, "every parameter finite and in its range");
    }
}

bool sameValues (const vorn::poly::ParamValues& a, const vorn::poly::ParamValues& b)
{
    for (int i = 0; i < vorn::poly::numParams; ++i)
    {
        const auto& spec = vorn::poly::getParamSpec (i);
        // One hundred-thousandth of the range: for a range of 20 .. 20000, values may differ by up
        // to 0.01998.
        const double tolerance = 1.0e-5 * ((double) spec.max - spec.min);
        // Written as a negated <= so that a NaN difference counts as a mismatch.
        if (! (std::abs ((double) a[(size_t) i] - b[(size_t) i]) <= tolerance))
        {
            std::fprintf (stderr, "vorn-fuzz: %s differs: %g against %g\n", spec.id.toRawUTF8(),
                          (double) a[(size_t) i], (double) b[(size_t) i]);
            return false;
        }
    }
    return true;
}

juce::String bytesToText (const std::uint8_t* data, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*> (data);
    // Valid UTF-8 is kept as it is; otherwise each byte becomes the code point of the same number,
    // so a lone 0xFF byte becomes U+00FF.
    if (juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return juce::String::fromUTF8 (chars, (int) size);

    juce::String text;
    // Two bytes per input byte, because code points 128 .. 255 take two bytes in UTF-8.
    text.preallocateBytes (2 * size);
    for (std::size_t i = 0; i < size; ++i)
        text += juce::String::charToString ((juce::juce_wchar) data[i]);
    return text;
}
} // namespace vorn::fuzz
