#pragma once

#include "engine/PolyphaseHalfband.h"
#include "fx/SpaceReverb.h"
#include "fx/TapeEcho.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn
{
/** One effect slot (insert or send): OFF or one of fifteen effect types, with two controls
    A and B (0..1) and a mix. Runs one stereo sample per call at the host rate.

    DRIVE (soft clip and tilt tone), FOLD (sine folder), LOFI (bit and rate reduction),
    CHORUS and FLANGER (modulated delays, linear interpolation), PHASER (six first-order
    all-passes), RING (sine-to-square carrier), STUTTER (beat-synced slice repeats),
    RESONATOR (tuned comb, MIDI note 24..96), TAPE STOP (variable-speed read, Catmull-Rom),
    FREQ SHIFT (all-pass Hilbert pair, +-1000 Hz), ECHO and SPACE (a slot-owned TapeEcho and
    SpaceReverb), FILTER and DJ FILTER (trapezoidal state-variable filter). The wet signal of
    the level-changing types is matched to the dry power with a 0.3 s detector.

    DRIVE and FOLD shape at twice the rate with antiderivative anti-aliasing, so their
    overtones do not fold back into the audible band; the dry signal they are matched and
    mixed against takes the same half-band path, so a partial mix does not comb-filter.

    The echo and reverb are created by ensureTimeEffects (on the processor's timer, and once as
    it prepares) and handed to the audio thread through atomic pointers; they stay alive as long
    as the slot. Creating them and preparing the slot share a lock the audio thread never takes. */
class InsertFx
{
public:
    enum Type : int
    {
        off = 0,
        drive,
        fold,
        lofi,
        chorus,
        phaser,
        flanger,
        ring,
        stutter,
        resonator,
        tapeStop,
        freqShift,
        echo,
        space,
        filter,
        djFilter
    };

    static constexpr int numTypes = 16;

    InsertFx() = default;
    InsertFx (const InsertFx&) = delete;
    InsertFx& operator= (const InsertFx&) = delete;

    /** Sets the rate (<= 0 counts as 44100), sizes the delay lines, re-prepares an existing
        echo and reverb, then resets. */
    void prepare (double sampleRate);

    /** Clears every state, buffer, phase and counter (and the echo and reverb, if present). */
    void reset() noexcept;

    /** Creates the echo or reverb a time-based type needs, before audio uses it; never on the
        audio thread. */
    void ensureTimeEffects (int type);

    /** Processes one stereo sample in place. `beatSamples` is one beat at the host rate. */
    void process (float& left, float& right, int type, float a, float b, float mix, double beatSamples) noexcept;

private:
    struct Stereo
    {
        float left = 0.0f, right = 0.0f;
    };

    /** Values derived from the type and the two controls, recomputed only when they change. */
    struct Controls
    {
        int type = -1;
        float a = -1.0f, b = -1.0f;

        double phaseStep = 0.0; // cycles per sample of the type's oscillator
        float gain = 1.0f;      // DRIVE input gain, FOLD gain, LOFI steps
        float outGain = 1.0f;   // DRIVE output gain
        float bias = 0.0f;      // FOLD bias
        float lowWeight = 1.0f, highWeight = 1.0f; // DRIVE tone
        float feedback = 0.0f;  // PHASER, FLANGER, RESONATOR, FREQ SHIFT
        float depthMs = 0.0f;   // CHORUS
        int32_t holdSamples = 0; // LOFI
        double periodLeft = 2.0, periodRight = 2.0; // RESONATOR, samples
        double targetSpeed = 1.0, maxSpeedStep = 0.0; // TAPE STOP
        int filterMode = 0;     // 0 low-pass, 1 high-pass, 2 bypass
        float logCutoff = 0.0f; // ln Hz
        float filterDrive = 1.0f;
        float damping = 2.0f;
        double delayBeats = 1.0; // ECHO
        TapeEcho::Params echoParams;
        SpaceReverb::Params spaceParams;
    };

    void updateControls (int type, float a, float b) noexcept;

    /** One channel's way through twice the rate for DRIVE and FOLD. */
    struct Shaping
    {
        HalfbandUpsampler<halfband::steep> up;
        HalfbandDownsampler<halfband::steep> wet, dry;
        float previous = 0.0f; // the shaper's last input (gain applied, bias not)
    };

    Stereo processDrive (Stereo x, Stereo& reference) noexcept;
    Stereo processFold (Stereo x, Stereo& reference) noexcept;
    void startShaping (int type, Stereo x) noexcept;
    Stereo processLofi (Stereo x) noexcept;
    Stereo processChorus (Stereo x) noexcept;
    Stereo processPhaser (Stereo x) noexcept;
    Stereo processFlanger (Stereo x) noexcept;
    Stereo processRing (Stereo x) noexcept;
    Stereo processStutter (Stereo x, float a, float b, double beatSamples) noexcept;
    Stereo processResonator (Stereo x) noexcept;
    Stereo processTapeStop (Stereo x) noexcept;
    Stereo processFreqShift (Stereo x) noexcept;
    Stereo processEcho (Stereo x, TapeEcho& target, double beatSamples) noexcept;
    Stereo processSpace (Stereo x, SpaceReverb& target) noexcept;
    Stereo processFilter (Stereo x, bool dj) noexcept;

    float readDelay (const std::vector<float>& line, double delaySamples) const noexcept;
    Stereo matchLevel (Stereo dry, Stereo wet) noexcept;
    void advanceModulation() noexcept;

    float preDelayMs = 10.0f;
    double rate = 44100.0;
    bool prepared = false;

    float dryPower = 0.0f, wetPower = 0.0f;
    float matchGain = 1.0f;
    float matchCoeff = 0.0f;

    double modPhase = 0.0;
    double ringPhase = 0.0;

    float driveLow[2] {};
    float foldIn[2] {};
    float foldOut[2] {};
    std::array<Shaping, 2> shaping;
    int shapingType = off; // the type the shaping paths last ran for
    Stereo held;
    int32_t holdCounter = 0;

    std::vector<float> delayLeft, delayRight;
    int32_t delayIndex = 0;
    float flangerLast[2] {};
    std::array<std::array<float, 6>, 2> phaserStates {};
    float phaserLast[2] {};

    std::vector<float> sliceLeft, sliceRight;
    int32_t stutterPosition = 0, sliceLength = 0, cycleLength = 0;
    int32_t tapeWrite = 0;
    double tapeRead = 0.0, tapeSpeed = 0.0;

    float filterS1[2] {};
    float filterS2[2] {};
    float smoothedLogCutoff = -1.0f;
    float smoothedDamping = 0.0f;

    float resonatorDamp[2] {};

    // Per channel and chain: the input and four section outputs, each with two past values.
    std::array<std::array<std::array<float, 10>, 2>, 2> hilbert {};
    float hilbertDelayed[2] {};
    float shifterLast[2] {};
    double shifterPhase = 0.0;

    std::mutex timeEffectsLock; // guards the owners and the rate they are prepared at
    std::unique_ptr<TapeEcho> ownedEcho;
    std::unique_ptr<SpaceReverb> ownedReverb;
    std::atomic<TapeEcho*> publishedEcho { nullptr };
    std::atomic<SpaceReverb*> publishedReverb { nullptr };

    Controls controls;

    // Derived from the rate in prepare.
    float driveToneCoeff = 0.0f;
    float cutoffGlide = 0.0f;
};

/** The caption of control A (`control` 0) or B (1) of an effect type, for the editor. */
const char* getInsertParamName (int type, int control) noexcept;
} // namespace vorn
