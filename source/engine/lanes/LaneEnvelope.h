#pragma once

#include "engine/lanes/VoiceLanes.h"

namespace vorn::poly::lanes
{
/** The envelopes of a group, lane by lane, in double precision as Envelope::next() runs
    them. All lanes share the curve (the caller checks); each has its own stage. The state
    lives in registers from load to store, so a block can be abandoned without trace. */
template <typename Simd>
class LaneEnvelope
{
public:
    using F = typename Simd::F;
    using D = typename Simd::D;

    static constexpr double idle = 0.0, attack = 1.0, decay = 2.0, sustainStage = 3.0, release = 4.0;

    /** `liveBits`: the lanes whose results count. */
    LaneEnvelope (const EnvelopeLanes& e, bool punch, int liveBits) noexcept
        : value (D::load (e.value.data())),
          stage (D::load (e.stage.data())),
          sustain (D::load (e.sustain.data())),
          target (punch ? 1.5 : 1.25),
          threshold ((double) (punch ? 1.0e-4f : 1.0e-5f)),
          oneSidedDecay (punch)
    {
        // Held notes sit in sustain, and silent envelopes idle: neither ever changes stage
        // on its own, so a whole block of either needs no stage logic.
        if ((stageBits (sustainStage) & liveBits) == liveBits)
            steady = steadySustain;
        else if ((stageBits (idle) & liveBits) == liveBits)
            steady = steadyIdle;

        // A steady block outputs one value throughout; only a moving one needs its rates.
        if (steady != moving)
        {
            steadyOutput = (steady == steadySustain ? sustain : value).toFloats();
            return;
        }

        attackCoeff = D::load (e.attackCoeff.data());
        decayCoeff = D::load (e.decayCoeff.data());
        releaseCoeff = D::load (e.releaseCoeff.data());
    }

    /** One sample: the new value as the envelope outputs it. */
    F next() noexcept
    {
        if (steady == moving)
        {
            advance();
            return value.toFloats();
        }

        if (steady == steadySustain)
            value = sustain;
        return steadyOutput;
    }

    /** Every live lane holds its value through the block (sustain or idle). */
    bool isSteady() const noexcept { return steady != moving; }

    /** The lanes whose stage is `s`, as bits. */
    int stageBits (double s) const noexcept { return (stage == D (s)).bits(); }

    void store (EnvelopeLanes& e) const noexcept
    {
        value.store (e.value.data());
        stage.store (e.stage.data());
    }

private:
    enum Steady
    {
        moving,
        steadySustain,
        steadyIdle
    };

    void advance() noexcept
    {
        const D one (1.0), zero (0.0);
        const D inAttack = stage == D (attack), inDecay = stage == D (decay);
        const D inSustain = stage == D (sustainStage), inRelease = stage == D (release);

        // (float) v >= 1 exactly when v >= 1 - 2^-25, the midpoint that rounds up to 1.
        const D attacked = (value - target) * attackCoeff + target;
        const D attackEnds = attacked >= D (1.0 - 0x1p-25);

        const D decayed = (value - sustain) * decayCoeff + sustain;
        const D distance = decayed - sustain;
        const D decayEnds = (oneSidedDecay ? distance : abs (distance)) < threshold;

        const D released = value * releaseCoeff;
        const D releaseEnds = released < threshold;

        const D v = select (inAttack, select (attackEnds, one, attacked),
                            select (inDecay, select (decayEnds, sustain, decayed),
                                    select (inSustain, sustain, select (inRelease, select (releaseEnds, zero, released), value))));
        stage = select (inAttack & attackEnds, D (decay),
                        select (inDecay & decayEnds, D (sustainStage), select (inRelease & releaseEnds, zero, stage)));
        value = v;
    }

    D value, stage;
    const D sustain;
    D attackCoeff, decayCoeff, releaseCoeff;
    const D target, threshold;
    const bool oneSidedDecay;
    Steady steady = moving;
    F steadyOutput;
};
} // namespace vorn::poly::lanes
