// vorn-render: renders MIDI through the real processor, exactly as a host would drive it.

#include "Options.h"
#include "Phrases.h"
#include "PresetReport.h"

#include "VornPolyEditor.h"
#include "VornPolyProcessor.h"
#include "patch/FactoryPresets.h"
#include "patch/StateTree.h"
#include "ui/gallery/KitGallery.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <iostream>
#include <unistd.h>

using namespace vorn;

namespace
{
// Command-line tool that drives the synth processor offline the way a host would, and can also
// paint its editor to an image. main parses the arguments, then picks one action in a fixed order:
// help, preset list, preset report, screenshot, and otherwise a render. A render gathers timed
// MIDI events from a file or a named phrase and applies the preset, texture and parameter
// overrides. It feeds processBlock in fixed-size blocks while a local playhead advances and the
// processor timer fires every 100 ms of audio, then writes a WAV and prints level figures. Every
// error goes through fail, giving exit status 2.
constexpr int badInput = 2;

// Prints the prefixed message to stderr and returns badInput, so callers can write `return fail
// (...)` as their exit status.
int fail (const juce::String& message)
{
    std::cerr << "vorn-render: " << message << std::endl;
    return badInput;
}

/** The host transport the render reports: the tempo, the position moving with the audio, and
    whether the host plays (then from `startPpq`). */
struct RenderPlayHead : juce::AudioPlayHead
{
    // Derives every field from `samples`. For example, 96000 samples at 48000 Hz and 120 bpm is 2
    // s, so 4 beats past startPpq.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / rate);
        info.setPpqPosition (startPpq + (double) samples / rate * bpm / 60.0);
        info.setIsPlaying (playing);
        return info;
    }

    // Tempo that run copies from the options; it sets both the reported bpm and the ppq rate.
    double bpm = 120.0;
    double startPpq = 0.0;
    bool playing = false;
    // Used as a divisor in getPosition, so it must be nonzero.
    double rate = 48000.0;
    // First sample of the current block; run sets it before each processBlock call.
    juce::int64 samples = 0;
};

/** Finds a factory program by number or by name (any case); -1 when there is none. */
int findPreset (const juce::String& text)
{
    const auto& presets = poly::getFactoryPresets();
    // Pure digits are read as an index. The emptiness check keeps an empty argument out of this
    // branch.
    if (text.containsOnly ("0123456789") && text.isNotEmpty())
    {
        const int index = text.getIntValue();
        // An index past the end, such as "999" with fewer presets, gives -1 like an unknown name.
        return index < (int) presets.size() ? index : -1;
    }

    // The query is trimmed but each preset name is compared as stored; the first match wins.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name.equalsIgnoreCase (text.trim()))
            return (int) i;
    return -1;
}

// Prints factory programs with their index and category, then user preset files tagged "user" with
// their full path.
void listPresets()
{
    const auto& presets = poly::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        std::cout << i << "  " << presets[i].name << "  (" << presets[i].category << ")" << std::endl;

    for (const auto& file : poly::state::listUserPresets())
        std::cout << "user  " << file.getFileNameWithoutExtension() << "  (" << file.getFullPathName() << ")" << std::endl;
}

// Draws a 40-cell bar on one terminal line, using \r to overwrite it. For example, 0.25 gives 10
// '#' cells and "25%".
void showProgress (double fraction)
{
    const int width = 40;
    const int filled = (int) (fraction * width);
    std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ') << "] "
              << (int) (fraction * 100.0) << "%" << std::flush;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // Deleted first so the new WAV replaces any old file instead of being appended to it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    // Stereo 24-bit at the given rate, so `audio` needs at least two channels.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;

    // Once created, the writer owns the stream, so the unique_ptr gives it up here. On the failure
    // path above, the unique_ptr still deletes it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

/** Renders factory preset `index` on its category's phrase at 48 kHz, seeded so reports repeat. */
juce::AudioBuffer<float> renderPresetPhrase (int index, const render::PresetPhrase& phrase, double rate, int blockSize)
{
    // Channel layout comes before loading the preset and preparing. The seed is set after
    // prepareToPlay, in the same order run uses.
    VornPolyProcessor processor;
    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.loadFactoryPreset (index);
    processor.prepareToPlay (rate, blockSize);
    processor.engine.setRandomSeed (1);

    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto& n : phrase.notes)
    {
        // Note times in seconds become sample positions. A note at 0.5 s lasting 0.25 s at 48000
        // Hz gives an on at 24000 and an off at 36000.
        events.emplace_back ((int) std::llround (n.start * rate), juce::MidiMessage::noteOn (1, n.key, n.velocity));
        events.emplace_back ((int) std::llround ((n.start + n.length) * rate), juce::MidiMessage::noteOff (1, n.key));
    }
    // Orders events by sample. At equal samples, note-offs go before note-ons, so a key that
    // restarts exactly where it ended is not cut by its own earlier note-off.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                      { return a.first < b.first || (a.first == b.first && a.second.isNoteOff() && b.second.isNoteOn()); });

    // A 2.5 s phrase at 48000 Hz gives 120000 samples; ceil keeps a fractional last sample.
    const int total = (int) std::ceil (phrase.seconds * rate);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);
        // Only the last block is shorter: 120000 samples in blocks of 512 leave a final block of
        // 192. Keeping the allocation avoids reallocating per block.
        block.setSize (2, length, false, false, true);
        block.clear();
        midi.clear();
        // Events are consumed in sorted order across blocks. Each one lands at its offset inside
        // the block, and the max clamps to 0.
        for (; next < events.size() && events[next].first < start + length; ++next)
            midi.addEvent (events[next].second, std::max (0, events[next].first - start));
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, length);
    }
    return out;
}

/** One WAV per factory preset and a CSV of level, brightness, attack and size. */
int reportPresets (const juce::String& folder)
{
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    if (! dir.createDirectory())
        return fail ("cannot create " + dir.getFullPathName());

    const double rate = 48000.0;
    juce::String csv = "index,name,category,peak_dbfs,rms_dbfs,dc_dbfs,low_peak_dbfs,centroid_hz,attack_ms,parameters\n";
    const auto& presets = poly::getFactoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        // Presets with a stored chord get the chord-memory variant of their category phrase.
        const bool chordMemory = ! preset.chord.empty();
        const auto phrase = render::presetPhrase (preset.category, chordMemory);
        const auto audio = renderPresetPhrase ((int) i, phrase, rate, 512);
        const auto m = render::measurePreset (audio, rate, phrase);

        // The index is padded to three digits and '/', '+' and ' ' become '_', '_' and '-'. Index
        // 7 named "Pad/Warm +1" becomes "007 Pad_Warm-_1.wav".
        const auto fileName = juce::String (i).paddedLeft ('0', 3) + " "
                            + preset.name.replaceCharacters ("/+ ", "__-") + ".wav";
        if (! writeWav (dir.getChildFile (fileName), audio, rate))
            return fail ("cannot write " + dir.getChildFile (fileName).getFullPathName());

        // The name is quoted because it may contain commas. The last column counts the preset's
        // stored parameter values.
        csv << (int) i << ",\"" << preset.name << "\"," << preset.category << "," << juce::String (m.peakDb, 2) << ","
            << juce::String (m.rmsDb, 2) << "," << juce::String (m.dcDb, 1) << "," << juce::String (m.lowPeakDb, 1) << ","
            << juce::String (juce::roundToInt (m.centroidHz)) << "," << juce::String (m.attackMs, 1)
            << "," << (int) preset.values.size() << "\n";
        // The bar is drawn only on a terminal, so redirected stderr gets no carriage-return noise.
        if (isatty (STDERR_FILENO))
            showProgress ((double) (i + 1) / (double) presets.size());
    }

    // Fifty spaces cover the bar and percentage before the cursor returns.
    if (isatty (STDERR_FILENO))
        std::cerr << "\r" << std::string (50, ' ') << "\r";

    const auto report = dir.getChildFile ("report.csv");
    // The CSV is written only after every render succeeds; an earlier write failure returns with
    // no report.
    if (! report.replaceWithText (csv))
        return fail ("cannot write " + report.getFullPathName());
    std::cout << "wrote " << presets.size() << " renders and " << report.getFullPathName() << std::endl;
    return 0;
}

/** Loads `preset` (a .vornpoly file, or a factory program by number or name) into the
    processor; the error message when it cannot, else nothing. */
juce::String loadPreset (VornPolyProcessor& processor, const juce::String& preset)
{
    // An empty argument leaves the processor in its current state.
    if (preset.isEmpty())
        return {};

    // A preset is a file when it names one (or has the extension), else a factory program.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    // The extension forces the file route even when the file is missing, so the error names the
    // path. An existing file of any name wins over a factory name.
    if (preset.endsWithIgnoreCase (".vornpoly") || file.existsAsFile())
        return processor.loadUserPreset (file) ? juce::String() : "not a readable .vornpoly preset: " + file.getFullPathName();

    const int index = findPreset (preset);
    if (index < 0)
        return "unknown preset '" + preset + "'";
    processor.loadFactoryPreset (index);
    return {};
}

/** The whole editor, painted offscreen with the software renderer as the window shows it. */
juce::Image paintEditor (VornPolyProcessor& processor, const render::Options& options)
{
    VornPolyEditor editor (processor);
    editor.applySkin (options.skin == "vorn" ? poly::Skin::Vorn : poly::Skin::Space, false);
    editor.setScale (options.scale);
    // An unknown page name gives indexOf -1, clamped to the first page.
    editor.showPage (std::max (0, render::pageNames().indexOf (options.page)));

    // Only one panel opens; any other value opens none.
    if (options.panel == "random")
        editor.toggleRandomDock();
    else if (options.panel == "reset")
        editor.toggleResetPanel();
    else if (options.panel == "history")
        editor.toggleHistory();
    else if (options.panel == "credits")
    {
        editor.showCredits();
        editor.thanksPage.elapsed = 60.0f; // every line faded in
    }
    // Calls the editor's timer callback once by hand, since no message loop runs before the paint.
    editor.timerCallback();

    // ARGB image at the editor's size after scaling, cleared to transparent, drawn with the
    // software renderer.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

/** Paints the editor (or the control kit) into a PNG. */
int screenshot (const render::Options& options)
{
    VornPolyProcessor processor;
    juce::Image image;
    // Kit mode ignores the preset, page and panel options.
    if (options.kit)
    {
        poly::ui::prepareShowcase (processor);
        image = poly::ui::renderGallery (processor, options.skin == "vorn" ? poly::Skin::Vorn : poly::Skin::Space,
                                         (float) options.scale);
    }
    else
    {
        if (const auto error = loadPreset (processor, options.preset); error.isNotEmpty())
            return fail (error);
        image = paintEditor (processor, options);
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.screenshot);
    // Deleted first so the PNG is not appended to an old file.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! file.getParentDirectory().createDirectory() || ! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return fail ("cannot write " + file.getFullPathName());
    std::cout << "wrote " << image.getWidth() << " x " << image.getHeight() << " " << file.getFullPathName() << std::endl;
    return 0;
}

int run (const render::Options& options)
{
    std::vector<render::TimedEvent> events;
    juce::String error;

    // A MIDI file takes precedence over the phrase option.
    if (options.midiFile.isNotEmpty())
    {
        auto read = render::readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.midiFile), error);
        if (! read)
            return fail (error);
        events = std::move (*read);
    }
    else
    {
        auto phrase = render::makePhrase (options.phrase, options.bpm);
        if (! phrase)
            return fail ("unknown phrase '" + options.phrase + "' (known: " + render::phraseNames().joinIntoString (", ") + ")");
        events = std::move (*phrase);
    }

    VornPolyProcessor processor;
    processor.setPlayConfigDetails (0, 2, options.rate, options.block);

    if (const auto presetError = loadPreset (processor, options.preset); presetError.isNotEmpty())
        return fail (presetError);

    if (options.texture.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.texture);
        if (! processor.loadTexture (file))
            return fail ("cannot use " + file.getFullPathName() + " as a texture (needs a wav, aiff, flac or ogg file of 256 frames or more)");
    }

    // Each override gives a value in the parameter's own units. It is mapped to 0..1 and set the
    // way host automation would be.
    for (const auto& [index, value] : options.sets)
    {
        auto& p = processor.param (index);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Saved after the texture and overrides are applied and before rendering, so the file captures
    // the configured state.
    if (options.savePreset.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.savePreset);
        if (! processor.saveUserPreset (file))
            return fail ("cannot write " + poly::state::presetFileFor (file).getFullPathName());
    }

    RenderPlayHead playHead;
    playHead.bpm = options.bpm;
    playHead.rate = options.rate;
    playHead.playing = options.play;
    // The start position applies only when the transport plays; otherwise ppq counts from 0.
    playHead.startPpq = options.play ? options.playPpq : 0.0;
    processor.setPlayHead (&playHead);
    // Prepared after the preset, texture, overrides and playhead are in place.
    processor.prepareToPlay (options.rate, options.block);
    if (options.seed)
        processor.engine.setRandomSeed (*options.seed);

    // The last event in the list is taken as the latest in time. With "none", the length is
    // options.seconds. Otherwise a last event at 3.2 s plus a 2 s tail gives 5.2 s, which is
    // 249600 samples at 48000 Hz.
    const double lastEvent = events.empty() ? 0.0 : events.back().seconds;
    const double renderSeconds = options.phrase == "none" ? options.seconds : lastEvent + options.tailSeconds;
    const int total = (int) std::ceil (renderSeconds * options.rate);
    juce::AudioBuffer<float> out (2, std::max (total, 0));
    juce::AudioBuffer<float> block (2, options.block);
    juce::MidiBuffer midi;
    // Reserves MIDI buffer space before the loop so adding events grows it less often.
    midi.ensureSize (8192);

    // The bar is shown only on a terminal and only for renders longer than five seconds of audio.
    const bool progress = isatty (STDERR_FILENO) && total > options.rate * 5.0;
    // 4800 samples at 48000 Hz.
    const int timerPeriod = (int) (options.rate * 0.1);
    int nextTimer = timerPeriod;
    size_t nextEvent = 0;
    double cpuSeconds = 0.0;

    for (int start = 0; start < total; start += options.block)
    {
        const int length = std::min (options.block, total - start);
        block.setSize (2, length, false, false, true);
        block.clear();
        midi.clear();

        while (nextEvent < events.size())
        {
            // Rounds each event to the nearest sample, so 1.0001 s at 48000 Hz lands on 48005.
            const int position = (int) std::llround (events[nextEvent].seconds * options.rate);
            if (position >= start + length)
                break;
            midi.addEvent (events[nextEvent].message, std::max (0, position - start));
            ++nextEvent;
        }

        playHead.samples = start;
        // CPU time covers only processBlock, not copying or event handling.
        const auto t0 = std::chrono::steady_clock::now();
        processor.processBlock (block, midi);
        cpuSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, length);

        // The host's message thread runs the processor's timer every 100 ms of audio.
        if (start + length >= nextTimer)
        {
            // The timer fires at most once per block. With blocks longer than 100 ms it runs less
            // often than every 100 ms of audio.
            processor.timerCallback();
            nextTimer += timerPeriod;
        }

        // Updates the bar every 64th block.
        if (progress && (start / options.block) % 64 == 0)
            showProgress ((double) start / total);
    }

    if (progress)
        std::cerr << "\r" << std::string (50, ' ') << "\r";

    // Detached before the local playhead goes out of scope.
    processor.setPlayHead (nullptr);

    if (options.outFile.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.outFile);
        if (! file.getParentDirectory().createDirectory() || ! writeWav (file, out, options.rate))
            return fail ("cannot write " + file.getFullPathName());
    }

    // The peak is the larger magnitude of the two channels.
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, out.getMagnitude (ch, 0, total));
    const auto [rms, mean] = render::rmsAndMean (out);

    // Converts gain to dB with one decimal; 0.5 gives -6.0, and zero or below prints "-inf".
    auto db = [] (double gain) { return gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 1) : juce::String ("-inf"); };
    const double seconds = total / options.rate;
    std::cout << "rendered " << juce::String (seconds, 2) << " s  peak " << db (peak) << " dBFS  rms " << db (rms)
              << " dBFS  dc " << db (mean) << " dBFS  below 5 Hz " << db (render::lowBandPeak (out, options.rate))
              << " dBFS  realtime x"
              << juce::String (cpuSeconds > 0.0 ? seconds / cpuSeconds : 0.0, 1) << std::endl;

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up the GUI side of JUCE, which the editor painting and the processor's timer rely on.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = render::parseOptions (args, error);
    if (! options)
        return fail (error + " (see --help)");

    // Only the first action that applies runs: help, then list, report, screenshot, then render.
    if (options->help)
    {
        std::cout << render::usage() << std::endl;
        return 0;
    }

    if (options->listPresets)
    {
        listPresets();
        return 0;
    }

    if (options->reportDir.isNotEmpty())
        return reportPresets (options->reportDir);

    if (options->screenshot.isNotEmpty())
        return screenshot (*options);

    return run (*options);
}
