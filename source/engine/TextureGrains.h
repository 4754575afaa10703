#pragma once

#include "engine/TextureSample.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace vorn::poly
{
/** The last grain start positions (0..1 of the sample) for the editor's texture display.
    Written by the audio thread, read without locking: a torn read only misdraws a frame. */
class GrainDisplay
{
public:
    static constexpr int size = 48;

    void push (float position) noexcept
    {
        const int index = writeIndex.load (std::memory_order_relaxed);
        positions[(size_t) index].store (position, std::memory_order_relaxed);
        writeIndex.store ((index + 1) % size, std::memory_order_release);
    }

    /** The slot the next start goes to; the newest start sits just before it. */
    int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }
    float getPosition (int slot) const noexcept { return positions[(size_t) slot].load (std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, size> positions {};
    std::atomic<int> writeIndex { 0 };
};

/** One voice's granular texture: up to eight overlapping Hann-windowed grains read from the
    sample with 4-point Catmull-Rom interpolation, started at a mean spacing of `interval`
    engine samples around `position` (0..1 of the sample), scattered by `spray`.

    The control update writes the fields below `grains`; next() runs once per engine sample
    while `active` is set. Positions and increments are in sample frames. */
struct TextureGrains
{
    struct Grain
    {
        double position = 0.0;
        double increment = 1.0;
        float age = 0.0f;         // engine samples since the start
        float length = 1000.0f;   // engine samples
        float windowStep = 0.512f; // window steps per engine sample, 512 / length
        bool active = false;
    };

    static constexpr int numGrains = 8;

    /** A fresh voice: no grains, the first one starts on the next sample. */
    void startFresh() noexcept
    {
        for (auto& g : grains)
            g.active = false;
        countdown = 0.0f;
        scanOffset = 0.0;
    }

    int activeGrains() const noexcept
    {
        return (int) std::count_if (grains.begin(), grains.end(), [] (const Grain& g) { return g.active; });
    }

    /** One engine sample of the grain sum, times the gain. `random.nextFloat()` gives the
        scatter and timing jitter; each start is reported to `display`. */
    template <typename Random>
    float next (const TextureSample& sample, Random& random, GrainDisplay& display) noexcept
    {
        const int frames = sample.numFrames();
        const float* data = sample.data.data();

        countdown -= 1.0f;
        if (countdown <= 0.0f)
        {
            for (auto& g : grains)
            {
                if (g.active)
                    continue;

                const float u1 = random.nextFloat();
                const float u2 = random.nextFloat();
                const double jitter = 0.01 * sample.sampleRate / frames; // +-5 ms
                const double h = frac (position + (u1 - 0.5f) * spray * 0.5f + (u2 - 0.5f) * jitter);
                g = { (frames - 4) * h, increment, 0.0f, grainLength, 512.0f / grainLength, true };
                display.push ((float) h);
                break;
            }

            countdown += interval * (1.0f + (random.nextFloat() - 0.5f) * 0.3f * spray);
        }

        // Grains started in an earlier, longer sample end as soon as they would read past
        // this one: every read stays inside the current sample.
        const double end = frames - 3;
        const auto& w = window();
        float sum = 0.0f;

        for (auto& g : grains)
        {
            if (! g.active)
                continue;

            if (g.position >= end)
            {
                g.active = false;
                continue;
            }

            const float phi = g.age * g.windowStep;
            const int k = std::min ((int) phi, 511);
            const float gate = w[(size_t) k] + (w[(size_t) k + 1] - w[(size_t) k]) * (phi - (float) k);

            const int i = (int) g.position;
            const float t = (float) (g.position - i);
            const float pm1 = data[std::max (i - 1, 0)];
            const float p0 = data[i];
            const float p1 = data[i + 1];
            const float p2 = data[std::min (i + 2, frames - 1)];
            const float value = p0 + 0.5f * t * (p1 - pm1 + t * (2.0f * pm1 - 5.0f * p0 + 4.0f * p1 - p2 + t * (3.0f * (p0 - p1) + p2 - pm1)));

            sum += value * gate;
            g.position += g.increment;
            g.age += 1.0f;
            if (g.age >= g.length || g.position >= end)
                g.active = false;
        }

        return sum * gain;
    }

    static double frac (double x) noexcept { return x - std::floor (x); }

    std::array<Grain, numGrains> grains {};
    float countdown = 0.0f;      // engine samples until the next start
    float interval = 1000.0f;    // mean start spacing, engine samples
    float grainLength = 1000.0f; // engine samples
    float gain = 0.0f;
    float spray = 0.0f;
    double increment = 1.0;      // frames per engine sample
    double position = 0.0;       // grain centre, 0..1 of the sample
    double scanOffset = 0.0;     // 0..1, moved by SCAN
    bool active = false;
    bool toB = false;
};
} // namespace vorn::poly
