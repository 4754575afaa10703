#pragma once

#include "engine/lanes/LaneAccess.h"

#include <cstdint>

namespace vorn::poly
{
/** ADSR envelope with two exponential curves, each with its own complete state:
    - SMOOTH: attack aims at 1.25 and reaches 1 in the attack time; decay and release are
      one-pole falls that cover 99.9 % of their distance in the set time;
    - PUNCH: attack aims at 1.5 (a sharper knee at the top); decay and release cover
      98.8 % in the set time, and a sustain above the decaying level ends the decay at once.
    Times in seconds (0.5 ms or less is instant), sustain 0..1. The output always lives in
    the SMOOTH value; PUNCH mirrors its value there. */
class Envelope
{
public:
    enum class Stage : int32_t
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    enum Curve
    {
        smoothCurve = 0,
        punchCurve = 1
    };

    /** Sets the rate of both curves and forces their coefficients to be rebuilt. */
    void prepare (double sampleRate) noexcept;

    /** Rebuilds the selected curve's coefficients when a value differs from the last. */
    void setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds, int curve) noexcept;

    /** Advances one sample and returns the value. */
    float next() noexcept;

    /** Enters attack from the current level. */
    void start() noexcept;

    /** Every stage that is not idle moves to release. */
    void release() noexcept;

    /** Both curves idle at 0; coefficients persist. */
    void reset() noexcept;

    bool isRunning() const noexcept { return getStage() != Stage::idle; }
    bool isReleasing() const noexcept { return getStage() == Stage::release; }
    bool isPunch() const noexcept { return curveIsPunch; }

    /** The stage of the selected curve. */
    Stage getStage() const noexcept { return curveIsPunch ? punch.stage : smooth.stage; }

    float getValue() const noexcept { return (float) smooth.value; }

private:
    friend class vorn::poly::lanes::LaneGather;

    struct CurveState
    {
        float attackSeconds = -1.0f, decaySeconds = -1.0f, sustainParam = -1.0f, releaseSeconds = -1.0f;
        double rate = 48000.0;
        bool dirty = true;
        Stage stage = Stage::idle;
        // Double precision: a 20 s attack steps by a few parts in 10^7 per sample, below what
        // a float coefficient can hold without stretching the time by several percent.
        double value = 0.0;
        double sustain = 0.0;
        double attackCoeff = 0.0, decayCoeff = 0.0, releaseCoeff = 0.0;
    };

    CurveState punch;
    bool curveIsPunch = false;
    CurveState smooth;
};
} // namespace vorn::poly
