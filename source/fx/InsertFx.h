#pragma once

namespace vorn
{
/** One effect slot (insert or send): OFF or one of fifteen effect types, with two controls
    and a mix. Runs one stereo sample per call at the host rate. */
class InsertFx
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Message thread: creates the echo or reverb a time-based type needs, before audio uses it. */
    void ensureTimeEffects (int type);

    /** Processes one stereo sample in place. `beatSamples` is one beat at the host rate. */
    void process (float& left, float& right, int type, float a, float b, float mix, double beatSamples) noexcept;

private:
    double rate = 44100.0;
    bool prepared = false;
};
} // namespace vorn
