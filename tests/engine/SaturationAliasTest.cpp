#include "engine/PolyEngine.h"
#include "support/OscillatorMeasure.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

using namespace vorn::poly;
namespace measure = vorn::test::measure;

namespace
{
constexpr double rate = 48000.0;
constexpr int c5 = 72, c8 = 108;

/** Energy between the harmonics of `hz` relative to the harmonics, 0 .. 20 kHz, in dB. A
    seven-term Blackman-Harris window keeps the harmonics' leakage (below -180 dB) out of the
    figure whatever bin the fundamental falls on. */
double aliasDb (const std::vector<float>& x, double hz)
{
    static constexpr double terms[] = { 0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
                                        0.01081174209837, -0.00077658482522, 0.00001388721735 };
    const size_t n = measure::aliasFftSize;
    std::vector<std::complex<double>> data (n);
    for (size_t i = 0; i < n; ++i)
    {
        double w = 0.0;
        for (size_t k = 0; k < std::size (terms); ++k)
            w += terms[k] * std::cos (2.0 * measure::pi * (double) k * (double) i / (double) n);
        data[i] = (double) x[i] * w;
    }
    measure::fft (data);

    constexpr int guard = 12; // the window's main lobe, in bins
    const double k0 = hz / measure::aliasBinHz;
    const int top = (int) (measure::aliasTopHz / measure::aliasBinHz);
    double harmonic = 0.0, alias = 0.0;

    for (int b = guard + 1; b <= top; ++b)
    {
        const double distance = std::abs ((double) b - std::round ((double) b / k0) * k0);
        (distance <= guard ? harmonic : alias) += std::norm (data[(size_t) b]);
    }
    return measure::powerDb (alias / harmonic);
}

using Settings = std::vector<std::pair<int, float>>;

/** A held saw at `note` with the filter wide open, drift, echo and space off, then `settings`:
    the mid signal after half a second. */
std::vector<float> heldSaw (int note, const Settings& settings)
{
    PolyEngine engine;
    engine.prepare (rate, 512);
    auto v = defaultParamValues();
    v[pid::drift] = 0.0f;
    v[pid::filter_cutoff] = 20000.0f;
    v[pid::filter_env] = 0.0f;
    v[pid::space_mix] = 0.0f;
    v[pid::echo_mix] = 0.0f;
    for (const auto& [index, value] : settings)
        v[(size_t) index] = value;
    engine.setParameters (v);

    const int settle = 24000;
    const auto out = vorn::test::renderEngine (engine, settle + (int) measure::aliasFftSize, { vorn::test::noteOn (0, note) });
    std::vector<float> mid (measure::aliasFftSize);
    for (size_t i = 0; i < mid.size(); ++i)
        mid[i] = 0.5f * (out.getSample (0, settle + (int) i) + out.getSample (1, settle + (int) i));
    return mid;
}

double noteHz (int note)
{
    return 440.0 * std::exp2 ((note - 69) / 12.0);
}
} // namespace

TEST (SaturationAlias, DriveStagesKeepTheirOvertonesFromFoldingBack)
{
    // Before anti-aliasing these measured (C5 / C8): filter drive -33 / -25, with resonance
    // -32 / -25, LP 12 drive -31 / -25, GRIT -36 / -31, TAPE + GLUE -46 / -38, DRIVE -27 / -17,
    // FOLD -35 / -26, the hot soft clip -52 / -43. The plain saw stays where it was.
    struct Stage
    {
        const char* name;
        Settings settings;
        double limitC5, limitC8;
    };

    const Stage stages[] = {
        { "plain saw", {}, -80.0, -74.0 },
        { "filter drive 1", { { pid::filter_drive, 1.0f } }, -60.0, -45.0 },
        { "filter drive 1, resonance 0.6", { { pid::filter_drive, 1.0f }, { pid::filter_reso, 0.6f } }, -60.0, -45.0 },
        { "LP 12, drive 1", { { pid::filter_type, 1.0f }, { pid::filter_drive, 1.0f } }, -60.0, -45.0 },
        { "GRIT 1", { { pid::macro_grit, 1.0f } }, -60.0, -50.0 },
        { "TAPE 1 and GLUE 1", { { pid::master_tape, 1.0f }, { pid::master_glue, 1.0f } }, -60.0, -50.0 },
        { "DRIVE, drive 1", { { pid::fx1_type, 1.0f }, { pid::fx1_a, 1.0f }, { pid::fx1_mix, 1.0f } }, -55.0, -33.0 },
        { "FOLD, fold 1", { { pid::fx1_type, 2.0f }, { pid::fx1_a, 1.0f }, { pid::fx1_mix, 1.0f } }, -60.0, -42.0 },
        { "soft clip, VOLUME 1.5 on a hot mix",
          { { pid::master_volume, 1.5f }, { pid::amp_level, 1.0f }, { pid::eq_low, 15.0f }, { pid::eq_low_mid, 15.0f },
            { pid::eq_high_mid, 15.0f }, { pid::eq_high, 15.0f } },
          -65.0, -60.0 },
    };

    // Flip to print the figures, e.g. for a report.
    constexpr bool printFigures = false;

    for (const auto& s : stages)
        for (const auto& [note, limit] : { std::pair { c5, s.limitC5 }, std::pair { c8, s.limitC8 } })
        {
            SCOPED_TRACE (std::string (s.name) + (note == c5 ? " at C5" : " at C8"));
            const double db = aliasDb (heldSaw (note, s.settings), noteHz (note));
            if (printFigures)
                std::printf ("%-36s %s %6.1f dB\n", s.name, note == c5 ? "C5" : "C8", db);
            EXPECT_LT (db, limit) << "energy between the harmonics relative to the harmonics, 0 .. 20 kHz (dB)";
        }
}
