/*
 * noteOn turns a key into a list of notes: the key alone, or the chord memory moved onto it. In
 * VUZO it picks unisonCount voices per note through chooseVoice. A loud voice is faded, and its
 * note waits in pendingNote until finishStealFade starts it. Any other mode goes through
 * monoNoteOn and monoStack. noteOff and releaseKey move gated voices to sustained, held or
 * released. voiceCounter stamps give stealing its ordering by age. keyDown and heldCount follow
 * the physical keys, while displayKeys and the chord atomics are read through atomic loads.
 */
#include "engine/Lfo.h"
#include "engine/PolyEngine.h"

#include <algorithm>

// Voice allocation and note handling: VUZO with unison and chord memory, stealing with a
// short fade, MONO and LEGATO with their note stack, glide, sustain pedal and HOLD.

namespace vorn::poly
{
namespace
{
// voice_count choices 0, 1 and 2; voiceLimit clamps out-of-range values to the ends.
constexpr int counts[] = { 8, 16, 32 };

// Pan positions for successive fresh voices, alternating outwards from the centre.
constexpr float kSpreadPattern[] = { 0.0f, -0.6f, 0.6f, -0.3f, 0.3f, -0.9f, 0.9f, -0.15f, 0.15f, -0.75f, 0.75f, -0.45f, 0.45f };
constexpr int spreadPatternSize = (int) (sizeof (kSpreadPattern) / sizeof (kSpreadPattern[0]));

// Only these two mode values are named: any mode other than 0 takes the mono path, and only 2
// allows legato.
constexpr int modeVuzo = 0;
constexpr int modeLegato = 2;
// A busy voice louder than stealLevel gets a fade before reuse; a quieter one is retriggered at
// once.
constexpr float stealLevel = 0.001f;
// A voice below this level counts as fresh in triggerVoice, restarting its oscillators, filters
// and random walks.
constexpr float freshLevel = 1.0e-4f;

float unisonPositionOf (int index, int count) noexcept
{
    // Spreads unison voices over -1..1. Example: count 3 gives -1, 0, 1; count 4 gives -1, -1/3,
    // 1/3, 1.
    return count == 1 ? 0.0f : (float) index / (float) (count - 1) * 2.0f - 1.0f;
}
} // namespace

int PolyEngine::voiceLimit() const noexcept
{
    return counts[std::clamp (nearestInt (values[pid::voice_count]), 0, 2)];
}

int PolyEngine::unisonCount() const noexcept
{
    return std::clamp (nearestInt (values[pid::unison]), 1, 8);
}

int PolyEngine::stealFadeLength() const noexcept
{
    // A 3 ms fade, e.g. 144 samples at 48 kHz, and never less than one sample.
    return std::max (1, (int) (getInternalRate() * 0.003));
}

bool PolyEngine::holdOn() const noexcept
{
    return values[pid::pad_hold] >= 0.5f;
}

void PolyEngine::releaseVoice (Voice& voice) noexcept
{
    // The incremented counter is the release stamp that chooseVoice uses to find the voice
    // released longest ago.
    voice.release (++voiceCounter);
}

void PolyEngine::noteOn (int key, float velocity) noexcept
{
    if (key < 0 || key > 127)
        return;

    // Only a key not already down is counted, so a repeated note-on without a note-off does not
    // inflate heldCount.
    if (! keyDown[(size_t) key])
        ++heldCount;

    keyDown[(size_t) key] = true;
    displayKeys[(size_t) key].exchange (true);

    // A new chord after every key was let go replaces what HOLD kept.
    if (holdOn() && heldCount == 1)
        for (auto& v : voices)
            if ((v.sustained || v.held) && ! v.gate)
                releaseVoice (v);

    std::array<int, maxChordNotes> notes {};
    int numNotes = 0;
    // The acquire load pairs with the release store in setChord, making the notes up to this count
    // visible.
    const int chordSize = std::clamp (chordCount.load (std::memory_order_acquire), 0, maxChordNotes);

    if (values[pid::pad_chord] >= 0.5f && chordSize >= 1)
    {
        const int root = chordNotes[0].load (std::memory_order_relaxed);
        for (int i = 0; i < chordSize; ++i)
        {
            // Chord notes are moved by the key's distance from the first stored note. Example:
            // {60, 64, 67} on key 62 gives 62, 66, 69. Notes outside 0..127 are dropped.
            const int n = key + chordNotes[(size_t) i].load (std::memory_order_relaxed) - root;
            if (n >= 0 && n <= 127)
                notes[(size_t) numNotes++] = n;
        }
    }
    else
    {
        notes[(size_t) numNotes++] = key;
    }

    if (numNotes == 0)
        return;

    const int mode = nearestInt (values[pid::voice_mode]);
    if (mode != modeVuzo)
    {
        // The key is taken out of the stack and pushed on top, so a key appears at most once.
        // Legato applies only when another key was already on the stack, and only the first chord
        // note plays.
        auto* end = monoStack.begin() + monoCount;
        monoCount = (int) (std::remove (monoStack.begin(), end, key) - monoStack.begin());
        monoStack[(size_t) monoCount++] = key;
        monoNoteOn (notes[0], key, velocity, mode == modeLegato && monoCount >= 2);
        return;
    }

    const int n = unisonCount();
    const int limit = voiceLimit();
    const int fadeLength = stealFadeLength();

    for (int ni = 0; ni < numNotes; ++ni)
    {
        const int note = notes[(size_t) ni];
        std::array<Voice*, 8> chosen {};
        int numChosen = 0;

        for (int u = 0; u < n; ++u)
        {
            const float position = unisonPositionOf (u, n);
            const float detune = voiceControls.unisonDetuneCents * position;

            // Voices already chosen for this note are excluded. A null result ends the unison
            // early with fewer voices.
            Voice* voice = chooseVoice (limit, chosen, numChosen);
            if (voice == nullptr)
                break;

            chosen[(size_t) numChosen++] = voice;

            // The stolen voice goes silent under a fade and takes the newest start stamp. A fade
            // already running keeps its remaining count.
            if (voice->isBusy() && voice->level() > stealLevel)
            {
                voice->pending = true;
                voice->pendingNote = { note, key, u, velocity, detune, position };
                voice->gate = false;
                voice->startStamp = ++voiceCounter;
                if (voice->fadeCounter < 1)
                    voice->fadeCounter = fadeLength;
            }
            else
            {
                triggerVoice (*voice, note, key, u, velocity, detune, position, false);
            }
        }

        // lastNote is where a fresh voice's glide starts.
        lastNote = (float) note;
    }
}

Voice* PolyEngine::chooseVoice (int limit, const std::array<Voice*, 8>& chosen, int numChosen) noexcept
{
    auto taken = [&] (const Voice& v) {
        for (int i = 0; i < numChosen; ++i)
            if (chosen[(size_t) i] == &v)
                return true;
        return false;
    };

    // A free voice first.
    for (int i = 0; i < limit; ++i)
        if (! voices[(size_t) i].isBusy() && ! taken (voices[(size_t) i]))
            return &voices[(size_t) i];

    // Then the voice released longest ago.
    Voice* best = nullptr;
    for (int i = 0; i < limit; ++i)
    {
        auto& v = voices[(size_t) i];
        if (v.gate || v.sustained || v.held || v.pending || taken (v))
            continue;
        if (best == nullptr || v.releaseStamp < best->releaseStamp)
            best = &v;
    }
    if (best != nullptr)
        return best;

    // Then the quietest, never the newest.
    std::uint64_t newest = 0;
    for (int i = 0; i < limit; ++i)
        newest = std::max (newest, voices[(size_t) i].startStamp);

    for (int i = 0; i < limit; ++i)
    {
        auto& v = voices[(size_t) i];
        if (v.pending || v.startStamp == newest || taken (v))
            continue;
        if (best == nullptr || v.level() < best->level())
            best = &v;
    }
    return best;
}

void PolyEngine::monoNoteOn (int note, int key, float velocity, bool legato) noexcept
{
    const int n = unisonCount();

    // Only voices 0 .. n-1 play here: the rest let go, and a note still waiting for a steal
    // fade from VUZO never starts.
    for (int i = n; i < numVoices; ++i)
    {
        auto& v = voices[(size_t) i];
        v.pending = false;
        if (v.isBusy() && v.gate)
            releaseVoice (v);
    }

    for (int i = 0; i < n; ++i)
    {
        auto& v = voices[(size_t) i];
        const float position = unisonPositionOf (i, n);
        // A voice sounds while either layer's amp envelope runs outside its release.
        const bool sounding = (v.ampA.isRunning() && ! v.ampA.isReleasing()) || (v.ampB.isRunning() && ! v.ampB.isReleasing());
        // A voice fading out of a steal cannot carry a note on: it starts afresh.
        const bool stealing = v.fadeCounter > 0 || v.pending;
        triggerVoice (v, note, key, i, velocity, voiceControls.unisonDetuneCents * position, position,
                      legato && sounding && ! stealing);
    }

    lastNote = (float) note;
}

void PolyEngine::triggerVoice (Voice& v, int note, int key, int unisonIndex, float velocity,
                               float unisonDetuneCents, float unisonPosition, bool legato) noexcept
{
    const bool fresh = ! v.isActive() || v.level() < freshLevel;
    const float glide = values[pid::glide];

    v.key = key;
    v.gate = true;
    v.sustained = false;
    v.held = false;
    v.unisonIndex = unisonIndex;
    v.unisonDetune = unisonDetuneCents;
    v.unisonPosition = unisonPosition;
    v.targetPitch = (float) note;
    v.startStamp = ++voiceCounter;

    // Legato keeps velocity, envelopes, phases and modulation state; only the note and pitch
    // target change, jumping at once when glide is 0.
    if (legato)
    {
        if (glide <= 0.0f)
            v.currentPitch = v.targetPitch;
        v.note = note;
        return;
    }

    // With glide_mode 1 the pitch jumps unless at least two keys are down. Otherwise a fresh voice
    // glides from lastNote, or starts on target when no note has played. A reused voice glides on
    // from its current pitch.
    if (glide <= 0.0f || (nearestInt (values[pid::glide_mode]) == 1 && heldCount < 2))
        v.currentPitch = v.targetPitch;
    else if (fresh)
        v.currentPitch = lastNote >= 0.0f ? lastNote : v.targetPitch;

    v.note = note;
    v.velocity = velocity;
    v.noteRandom = bipolar (v.random);

    // A new note owns its voice outright: a steal fade left over from a cancelled note would
    // otherwise start it attenuated and cut it off when the count runs out.
    v.fadeCounter = 0;
    v.pending = false;

    const bool retrigger = values[pid::lfo1_retrig] >= 0.5f;

    if (fresh)
    {
        v.osc.startFresh (v.random);
        v.texture.startFresh();
        v.dcBlockA.reset();
        v.dcBlockB.reset();
        v.filterA.reset();
        v.filterB.reset();
        v.driftOffset = bipolar (v.random);
        v.wanderTarget = bipolar (v.random);
        v.wander = v.wanderTarget;
        for (auto& w : v.walks)
        {
            w.target = bipolar (v.random);
            w.value = w.target;
            w.phase = v.random.nextFloat();
        }
        v.gainL = v.gainR = 0.0f;
        v.firstUpdate = true;
        // Fresh voices take successive pan positions, cycling through the 13-entry pattern.
        v.spreadPosition = kSpreadPattern[spreadCounter % spreadPatternSize];
        ++spreadCounter;
        v.lfo1Phase = retrigger ? 0.0f : v.random.nextFloat();
    }
    else if (retrigger)
    {
        v.lfo1Phase = 0.0f;
    }

    v.lfo1FadeTimer = 0.0f;
    v.lfo1Hold = bipolar (v.random);
    v.lfo1DriftStart = v.lfo1Hold;
    v.lfo1DriftTarget = bipolar (v.random);

    updateVoiceControl (v, 0.5 * getInternalRate(), 16);

    v.ampA.start();
    v.filterEnvA.start();

    // With layer_b_link on, B's envelopes are reset instead of started.
    if (values[pid::layer_b_link] >= 0.5f)
    {
        v.ampB.reset();
        v.filterEnvB.reset();
    }
    else
    {
        v.ampB.start();
        v.filterEnvB.start();
    }
}

void PolyEngine::noteOff (int key) noexcept
{
    if (key < 0 || key > 127)
        return;

    // Decremented only for a key that was down, and never below zero.
    if (keyDown[(size_t) key])
        heldCount = std::max (0, heldCount - 1);

    keyDown[(size_t) key] = false;
    displayKeys[(size_t) key].exchange (false);

    // The key leaves the stack in every mode, so a later MONO note never falls back to a key
    // that was let go in VUZO.
    const bool wasTop = monoCount > 0 && monoStack[(size_t) monoCount - 1] == key;
    auto* end = monoStack.begin() + monoCount;
    monoCount = (int) (std::remove (monoStack.begin(), end, key) - monoStack.begin());

    const int mode = nearestInt (values[pid::voice_mode]);
    if (mode != modeVuzo && wasTop && monoCount > 0)
    {
        // The fallback note borrows the velocity of a voice still tagged with the released key, or
        // 0.8 if none is.
        float velocity = 0.8f;
        for (const auto& v : voices)
            if (v.key == key)
            {
                velocity = v.velocity;
                break;
            }

        const int top = monoStack[(size_t) monoCount - 1];
        monoNoteOn (top, top, velocity, mode == modeLegato);
    }

    // Whatever the mode: voices the key started before a mode change still let go. In MONO
    // and LEGATO this finds nothing else, since every note-on there retakes voices 0 .. n-1.
    releaseKey (key);
}

void PolyEngine::releaseKey (int key) noexcept
{
    for (auto& v : voices)
    {
        // A note still waiting on a steal fade for this key is cancelled and never starts.
        if (v.pending && v.pendingNote.key == key)
            v.pending = false;

        if (v.key == key && v.gate)
        {
            v.gate = false;
            // The sustain pedal takes precedence over HOLD; with neither, the voice is released
            // now.
            if (sustainPedal)
                v.sustained = true;
            else if (holdOn())
                v.held = true;
            else
                releaseVoice (v);
        }
    }
}

// kill silences at once and drops fades; otherwise active voices go to release. The sustain pedal
// state is left as it is.
void PolyEngine::allNotesOff (bool kill) noexcept
{
    for (auto& v : voices)
    {
        v.gate = false;
        v.pending = false;

        if (kill)
        {
            v.silence();
            v.fadeCounter = 0;
        }
        else if (v.isActive())
        {
            releaseVoice (v);
        }
    }

    keyDown.fill (false);
    for (auto& k : displayKeys)
        k.exchange (false);
    monoCount = 0;
    heldCount = 0;
}

void PolyEngine::setSustainPedal (bool down) noexcept
{
    // Lifting the pedal releases only voices whose key is already up; voices kept by HOLD alone
    // stay.
    if (sustainPedal && ! down)
        for (auto& v : voices)
            if (v.sustained && ! v.gate)
                releaseVoice (v);

    sustainPedal = down;
}

void PolyEngine::releaseHold() noexcept
{
    for (auto& v : voices)
        if ((v.sustained || v.held) && ! v.gate)
            releaseVoice (v);
}

// Silences the faded voice, then starts its pending note. If the key is up and neither HOLD nor
// the pedal keeps it, the note is released right after starting.
void PolyEngine::finishStealFade (Voice& v) noexcept
{
    v.silence();
    v.fadeCounter = 0;

    if (! v.pending)
        return;

    v.pending = false;
    const auto p = v.pendingNote;
    triggerVoice (v, p.note, p.key, p.unisonIndex, p.velocity, p.unisonDetune, p.unisonPosition, false);

    if (! keyDown[(size_t) p.key] && ! holdOn() && ! sustainPedal)
    {
        v.gate = false;
        releaseVoice (v);
    }
}

void PolyEngine::setRandomSeed (juce::int64 seed) noexcept
{
    random.setSeed (seed);
    // Each voice gets its own seed (engine seed + index + 1), so one seed reproduces every voice's
    // random draws.
    for (size_t i = 0; i < voices.size(); ++i)
        voices[i].random.setSeed (seed + (juce::int64) i + 1);
}

int PolyEngine::countBusyVoices() const noexcept
{
    int count = 0;
    for (const auto& v : voices)
        count += v.isBusy() ? 1 : 0;
    return count;
}

void PolyEngine::setChord (const std::vector<int>& notes)
{
    const int count = std::min ((int) notes.size(), maxChordNotes);

    // Count first to zero so a reader never sees more notes than are written.
    chordCount.store (0, std::memory_order_release);
    for (int i = 0; i < count; ++i)
        chordNotes[(size_t) i].store (std::clamp (notes[(size_t) i], 0, 127), std::memory_order_relaxed);
    // The release store publishes the notes written before it.
    chordCount.store (count, std::memory_order_release);
}

// Reading while setChord runs can only see the zero count or a count whose notes are already
// stored.
std::vector<int> PolyEngine::getChord() const
{
    const int count = std::clamp (chordCount.load (std::memory_order_acquire), 0, maxChordNotes);
    std::vector<int> notes;
    notes.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
        notes.push_back (chordNotes[(size_t) i].load (std::memory_order_relaxed));
    return notes;
}

bool PolyEngine::isKeyDisplayed (int key) const noexcept
{
    return key >= 0 && key < 128 && displayKeys[(size_t) key].load (std::memory_order_relaxed);
}
} // namespace vorn::poly
