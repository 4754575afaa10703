#pragma once

namespace vorn::poly::mod
{
/** The modulation matrix's sources and destinations, numbered as the slot parameters store
    them. */
enum Source
{
    srcOff,
    srcLfo1,
    srcLfo2,
    srcEnv2,
    srcVelocity,
    srcKey,
    srcRandom,
    srcModWheel,
    srcPressure,
    srcBend,
    numSources
};

enum Destination
{
    dstOff,
    dstPitch,
    dstAPitch,
    dstBPitch,
    dstAShape,
    dstBShape,
    dstPulseWidth,
    dstFm,
    dstBLevel,
    dstDetune,
    dstNoise,
    dstCutoff,
    dstReso,
    dstDrive,
    dstAmp,
    dstPan,
    dstLfo1Rate,
    dstACutoff,
    dstBCutoff,
    dstTexPosition,
    dstFmBToA,
    dstFeedback,
    numDestinations
};
} // namespace vorn::poly::mod
