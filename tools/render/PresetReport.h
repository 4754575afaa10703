#pragma once

// The preset report's phrases and measurements, shared by vorn-render and the catalogue tests
// so both judge a factory sound on the same notes with the same yardsticks.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace vorn::render
{
/** One note of a preset phrase, times in seconds. */
struct PhraseNote
{
    double start = 0.0;
    double length = 0.0;
    int key = 60;
    float velocity = 0.8f;
};

/** The notes a category is judged on, the render length and the longest rest between notes. */
struct PresetPhrase
{
    std::vector<PhraseNote> notes;
    double seconds = 3.0;
    double longestRestSeconds = 0.0;
    double firstNoteEnd = 0.0;   // where the first note's envelope window closes
    double lastNoteStart = 0.0;  // the isolated last note the decay is measured on
};

/** PAD, KEYS and INIT: two chords (single roots when the sound holds a chord memory); LEAD: a
    melody; BASS: a line in octaves 1 and 2; PLUCK and ORBIT: an arpeggio and a held last note;
    FX: two long notes. */
inline PresetPhrase presetPhrase (const juce::String& category, bool chordMemory)
{
    PresetPhrase p;
    auto add = [&p] (double start, double length, int key, float velocity)
    { p.notes.push_back ({ start, length, key, velocity }); };

    if (category == "LEAD" || category == "BASS")
    {
        static constexpr int melody[] = { 67, 70, 72, 75, 74, 72, 70, 67 };
        static constexpr int line[] = { 36, 36, 24, 36, 31, 43, 34, 29 };
        for (int i = 0; i < 8; ++i)
            add (i * 0.33, 0.3, category == "LEAD" ? melody[i] : line[i], i % 2 == 0 ? 0.85f : 0.7f);
        p.longestRestSeconds = 0.03;
        p.firstNoteEnd = 0.33;
        p.lastNoteStart = 7 * 0.33;
    }
    else if (category == "PLUCK" || category == "ORBIT")
    {
        static constexpr int arp[] = { 60, 63, 67, 72, 75, 72, 67, 63 };
        for (int i = 0; i < 16; ++i)
            add (i * 0.125, 0.1, arp[i % 8], i % 4 == 0 ? 0.85f : 0.7f);
        add (2.25, 0.6, 60, 0.85f);
        p.longestRestSeconds = 0.25;
        p.firstNoteEnd = 0.125;
        p.lastNoteStart = 2.25;
    }
    else if (category == "FX")
    {
        add (0.0, 1.4, 48, 0.85f);
        add (1.5, 1.4, 60, 0.85f);
        p.longestRestSeconds = 0.1;
        p.firstNoteEnd = 1.5;
        p.lastNoteStart = 1.5;
    }
    else
    {
        static constexpr int chords[2][4] = { { 48, 52, 55, 59 }, { 45, 48, 52, 55 } };
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < (chordMemory ? 1 : 4); ++k)
                add (c * 1.4, 1.2, chords[c][k], 0.75f);
        p.longestRestSeconds = 0.2;
        p.firstNoteEnd = 1.4;
        p.lastNoteStart = 1.4;
    }
    return p;
}

/** What the report states about one render. */
struct PresetMeasures
{
    double peakDb = -200.0;
    double rmsDb = -200.0;       // of the signal around its mean: an offset adds no loudness
    double dcDb = -200.0;        // the mean, the louder channel's
    double lowPeakDb = -200.0;   // the largest excursion below 5 Hz: offsets, thumps and steps
    double centroidHz = 0.0;
    double attackMs = 0.0;
    double longestSilenceSeconds = 0.0;  // seconds below -60 dBFS (20 ms windows) while the phrase plays
    double decayDb = 0.0;         // level of the last note's start over its end, dB
    std::array<double, 24> bands {}; // third-octave-ish band levels in dB relative to the total
};

inline double gainToDb (double gain)
{
    return gain > 1.0e-10 ? 20.0 * std::log10 (gain) : -200.0;
}

/** RMS of both channels over [from, to) seconds. */
inline double windowRms (const juce::AudioBuffer<float>& audio, double rate, double from, double to)
{
    const int a = std::clamp ((int) (from * rate), 0, audio.getNumSamples());
    const int b = std::clamp ((int) (to * rate), a, audio.getNumSamples());
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = a; i < b; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    return std::sqrt (sum / std::max (1, (b - a) * audio.getNumChannels()));
}

/** RMS of both channels around each channel's mean, and the larger of the two means. */
inline std::pair<double, double> rmsAndMean (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0, largestMean = 0.0;
    const int n = audio.getNumSamples();
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        double total = 0.0, squares = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double x = audio.getSample (ch, i);
            total += x;
            squares += x * x;
        }
        const double mean = total / std::max (1, n);
        sum += std::max (0.0, squares - mean * total);
        largestMean = std::max (largestMean, std::abs (mean));
    }
    return { std::sqrt (sum / std::max (1, n * audio.getNumChannels())), largestMean };
}

/** `x` through a fourth-order Butterworth low-pass at `hz`: what lies below it. */
inline std::vector<double> lowPassed (std::vector<double> x, double hz, double rate)
{
    for (const double q : { 0.54119610, 1.30656296 })
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
        const double b0 = 0.5 * (1.0 - c) / a0, b1 = (1.0 - c) / a0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : x)
        {
            const double y = b0 * v + s1;
            s1 = b1 * v - a1 * y + s2;
            s2 = b0 * v - a2 * y;
            v = y;
        }
    }
    return x;
}

/** The largest magnitude of the mid signal below 5 Hz. */
inline double lowBandPeak (const juce::AudioBuffer<float>& audio, double rate)
{
    const int n = audio.getNumSamples();
    std::vector<double> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = 0.5 * ((double) audio.getSample (0, i) + audio.getSample (audio.getNumChannels() - 1, i));

    double peak = 0.0;
    for (const double v : lowPassed (std::move (x), 5.0, rate))
        peak = std::max (peak, std::abs (v));
    return peak;
}

/** Power spectrum of the mid signal, summed over Hann-windowed frames of 4096 with half overlap. */
inline std::vector<double> averagePower (const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 12;
    constexpr size_t size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power (size / 2, 0.0);
    std::vector<float> frame (2 * size);
    const int total = audio.getNumSamples();

    for (int start = 0; start + (int) size <= total; start += (int) size / 2)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (size_t i = 0; i < size; ++i)
        {
            const int s = start + (int) i;
            const double mid = 0.5 * ((double) audio.getSample (0, s) + audio.getSample (audio.getNumChannels() - 1, s));
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) size);
            frame[i] = (float) (mid * w);
        }
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (size_t k = 0; k < size / 2; ++k)
            power[k] += (double) frame[k] * frame[k];
    }
    return power;
}

/** Measures a render of `phrase`: level (around the mean), offset, brightness, the first note's
    10 %→90 % rise, silences and the decay of the last note, plus a coarse band spectrum to tell
    sounds apart. */
inline PresetMeasures measurePreset (const juce::AudioBuffer<float>& audio, double rate, const PresetPhrase& phrase)
{
    PresetMeasures m;
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = std::max (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
    m.peakDb = gainToDb (peak);
    const auto [rms, mean] = rmsAndMean (audio);
    m.rmsDb = gainToDb (rms);
    m.dcDb = gainToDb (mean);
    m.lowPeakDb = gainToDb (lowBandPeak (audio, rate));

    const auto power = averagePower (audio);
    const double binHz = rate / (2.0 * (double) power.size());
    double weighted = 0.0, sum = 0.0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        weighted += power[k] * (double) k * binHz;
        sum += power[k];
    }
    m.centroidHz = sum > 0.0 ? weighted / sum : 0.0;

    // 24 bands, each a third of an octave wide from 40 Hz up (to about 10 kHz).
    for (size_t b = 0; b < m.bands.size(); ++b)
    {
        const double lo = 40.0 * std::pow (2.0, (double) b / 3.0), hi = lo * std::pow (2.0, 1.0 / 3.0);
        double e = 0.0;
        for (size_t k = (size_t) (lo / binHz); k < power.size() && (double) k * binHz < hi; ++k)
            e += power[k];
        m.bands[b] = 10.0 * std::log10 ((e + 1.0e-12) / (sum + 1.0e-12));
    }

    // The first note's envelope: 5 ms RMS windows every millisecond up to the next note.
    std::vector<double> envelope;
    for (double t = 0.0; t + 0.005 <= phrase.firstNoteEnd; t += 0.001)
        envelope.push_back (windowRms (audio, rate, t, t + 0.005));
    const double top = envelope.empty() ? 0.0 : *std::max_element (envelope.begin(), envelope.end());
    const auto firstAbove = [&] (double level)
    {
        return (double) (std::find_if (envelope.begin(), envelope.end(), [level] (double e) { return e >= level; })
                         - envelope.begin());
    };
    m.attackMs = top > 0.0 ? firstAbove (0.9 * top) - firstAbove (0.1 * top) : 0.0;

    const double firstStart = phrase.notes.empty() ? 0.0 : phrase.notes.front().start;
    double lastEnd = firstStart;
    for (const auto& n : phrase.notes)
        lastEnd = std::max (lastEnd, n.start + n.length);
    double run = 0.0;
    for (double t = firstStart; t + 0.02 <= std::min (lastEnd, phrase.seconds); t += 0.02)
    {
        run = windowRms (audio, rate, t, t + 0.02) < 0.001 ? run + 0.02 : 0.0;
        m.longestSilenceSeconds = std::max (m.longestSilenceSeconds, run);
    }

    const double s = phrase.lastNoteStart;
    m.decayDb = gainToDb (windowRms (audio, rate, s + 0.01, s + 0.06))
              - gainToDb (windowRms (audio, rate, s + 0.5, s + 0.55));
    return m;
}
} // namespace vorn::render
