/*
 * Turns the vorn-render command line into an Options value. Flags without values are handled
 * first; every other option must be in a fixed list and takes the next argument, which is checked
 * and stored. Rules that tie options together are checked only after all arguments are read. Any
 * failure returns nothing and leaves a one-line message in error, and --help returns before those
 * cross checks. parseSet resolves --set ID=VALUE against the parameter specs, accepting choice
 * texts and on/off for bools.
 */
#include "Options.h"

#include "patch/PolyParams.h"

#include <cmath>

namespace vorn::render
{
namespace
{
bool parseNumber (const juce::String& text, double& out)
{
    const auto t = text.trim();
    // The character check rejects text with any other characters outright, and isfinite rejects
    // values such as 1e999 that overflow to infinity.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
        return false;
    out = t.getDoubleValue();
    return std::isfinite (out);
}

/** Finds a parameter by id; -1 when there is none. */
int findParameter (const juce::String& id)
{
    // Linear search over every parameter spec; the first spec whose id matches wins.
    for (int i = 0; i < poly::numParams; ++i)
        if (poly::getParamSpec (i).id == id)
            return i;
    return -1;
}

/** A --set value in real units: a number, or for a choice one of its texts. */
bool parseSet (const juce::String& assignment, std::pair<int, float>& out, juce::String& error)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    // Both halves are computed first, but an assignment without '=' or with nothing before it,
    // such as "cutoff" or "=5", is rejected here.
    if (! assignment.containsChar ('=') || id.isEmpty())
    {
        error = "--set expects ID=VALUE, got '" + assignment + "'";
        return false;
    }

    const int index = findParameter (id);
    if (index < 0)
    {
        error = "unknown parameter id '" + id + "'";
        return false;
    }

    const auto& spec = poly::getParamSpec (index);
    double value = 0.0;

    // Choice texts match ignoring case and become their index, so the third choice gives 2. A
    // number given for a choice falls through to parseNumber, and every path then meets the same
    // range check in real units.
    if (spec.type == poly::ParamType::Choice && spec.choices.contains (text, true))
        value = spec.choices.indexOf (text, true);
    else if (spec.type == poly::ParamType::Bool && (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("off")))
        value = text.equalsIgnoreCase ("on") ? 1.0 : 0.0;
    else if (! parseNumber (text, value))
    {
        error = "value '" + text + "' for " + id + " is not a number";
        return false;
    }

    if (value < spec.min || value > spec.max)
    {
        error = "value " + text + " for " + id + " is outside its range " + juce::String (spec.min) + " .. "
              + juce::String (spec.max);
        return false;
    }

    // The value is stored as a float in the parameter's real units, not normalised.
    out = { index, (float) value };
    return true;
}
} // namespace

const juce::StringArray& pageNames()
{
    // Function-local statics keep the returned references valid for the whole run.
    static const juce::StringArray names { "pad", "synth", "mod", "fx", "orbit" };
    return names;
}

const juce::StringArray& panelNames()
{
    static const juce::StringArray names { "random", "reset", "history", "credits" };
    return names;
}

juce::String usage()
{
    return "usage: vorn-render (--phrase demo|chords|dense|arp|none | --midi FILE) [--preset N|NAME]\n"
           "                   [--set ID=VALUE ...] [--rate HZ] [--block N] [--bpm BPM]\n"
           "                   [--tail SECONDS] [--seconds SECONDS] [--play [PPQ]] [--texture FILE]\n"
           "                   [--save-preset FILE.vornpoly] [--list-presets] [--report-presets DIR]\n"
           "                   [--seed N] [--out FILE.wav]\n"
           "       vorn-render --screenshot FILE.png [--page pad|synth|mod|fx|orbit] [--skin space|vorn]\n"
           "                   [--scale S] [--preset P] [--panel random|reset|history|credits]\n"
           "       vorn-render --screenshot FILE.png --kit [--skin space|vorn] [--scale S]\n"
           "  --phrase none     no MIDI at all; renders --seconds (default 10) of audio\n"
           "  --play [PPQ]      the host transport plays from quarter note PPQ (default 0)\n"
           "  --texture FILE    loads a sample (wav, aiff, flac, ogg) as the TEXTURE\n"
           "  --preset P        a factory program number or name, or a .vornpoly file\n"
           "  --save-preset F   writes the sound (after --preset and --set) as a .vornpoly file\n"
           "  --list-presets    prints the factory programs and the user presets, then stops\n"
           "  --seed N          seeds drift, phases and noise: the same N and --block give the same file\n"
           "  --report-presets DIR  renders every factory program on its category's phrase into\n"
           "                    DIR (one WAV each) and writes DIR/report.csv, then stops\n"
           "  --screenshot F    paints the whole editor offscreen into the PNG file F, then stops:\n"
           "                    one page (default pad) in one skin (default space) at a scale\n"
           "                    of 0.7 .. 1.75 (default 1), after loading --preset; --panel\n"
           "                    opens an overlay panel first\n"
           "  --kit             with --screenshot: paints the control kit instead, at 0.5 .. 4";
}

std::optional<Options> parseOptions (const juce::StringArray& args, juce::String& error)
{
    Options o;

    // A later repeat of an option overwrites the earlier value, except --set, which appends.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        // Help is only recorded here; the loop still reads and checks every other argument.
        if (a == "--help" || a == "-h")
        {
            o.help = true;
            continue;
        }

        if (a == "--kit")
        {
            o.kit = true;
            continue;
        }

        if (a == "--list-presets")
        {
            o.listPresets = true;
            continue;
        }

        if (a == "--play")
        {
            // The position is optional: a following number is taken as it.
            double ppq = 0.0;
            o.play = true;
            // The next argument is taken as the position only if it parses as a number. "--play 8"
            // consumes the 8 and "--play -4" consumes -4, but "--play --seed 3" leaves --seed for
            // the next pass.
            if (i + 1 < args.size() && parseNumber (args[i + 1], ppq))
            {
                if (std::abs (ppq) > 1.0e6)
                {
                    error = "--play position must lie in -1000000 .. 1000000";
                    return std::nullopt;
                }
                o.playPpq = ppq;
                ++i;
            }
            continue;
        }

        static const juce::StringArray withValue { "--midi", "--phrase", "--preset", "--set", "--rate",
                                                   "--block", "--bpm", "--tail", "--seconds", "--out",
                                                   "--texture", "--save-preset", "--report-presets",
                                                   "--screenshot", "--skin", "--scale", "--page", "--panel",
                                                   "--seed" };
        // Anything not handled above and not in this list is an unknown option, including bare
        // words with no leading dashes.
        if (! withValue.contains (a))
        {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }

        // An option in the list that comes last on the line has no value and fails here.
        if (i + 1 >= args.size())
        {
            error = a + " needs a value";
            return std::nullopt;
        }

        // The next argument is consumed whatever it looks like, so "--out --seed" stores "--seed"
        // as the output file.
        const auto v = args[++i];
        double number = 0.0;

        if (a == "--midi")
            o.midiFile = v;
        else if (a == "--phrase")
            o.phrase = v;
        else if (a == "--preset")
            o.preset = v;
        else if (a == "--out")
            o.outFile = v;
        else if (a == "--texture")
            o.texture = v;
        else if (a == "--save-preset")
            o.savePreset = v;
        else if (a == "--report-presets")
            o.reportDir = v;
        else if (a == "--seed")
        {
            // Digits only, so no sign. Eighteen digits always fit in a 64-bit integer, whose
            // maximum has nineteen.
            if (v.isEmpty() || v.length() > 18 || ! v.containsOnly ("0123456789"))
            {
                error = "--seed expects a whole number of up to 18 digits, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = v.getLargeIntValue();
        }
        else if (a == "--screenshot")
            o.screenshot = v;
        else if (a == "--page")
        {
            if (! pageNames().contains (v))
            {
                error = "--page must be one of " + pageNames().joinIntoString (", ") + ", got '" + v + "'";
                return std::nullopt;
            }
            o.page = v;
        }
        else if (a == "--panel")
        {
            if (! panelNames().contains (v))
            {
                error = "--panel must be one of " + panelNames().joinIntoString (", ") + ", got '" + v + "'";
                return std::nullopt;
            }
            o.panel = v;
        }
        else if (a == "--skin")
        {
            // The default skin is also "space"; skinGiven records whether it was given explicitly,
            // for the screenshot check after the loop.
            if (v != "space" && v != "vorn")
            {
                error = "--skin must be space or vorn, got '" + v + "'";
                return std::nullopt;
            }
            o.skin = v;
            o.skinGiven = true;
        }
        else if (a == "--set")
        {
            std::pair<int, float> set;
            // parseSet fills error itself, so its message is passed on unchanged.
            if (! parseSet (v, set, error))
                return std::nullopt;
            o.sets.push_back (set);
        }
        else if (! parseNumber (v, number))
        {
            error = a + " expects a number, got '" + v + "'";
            return std::nullopt;
        }
        else if (a == "--rate")
        {
            if (number < 8000.0 || number > 384000.0)
            {
                error = "--rate must lie in 8000 .. 384000";
                return std::nullopt;
            }
            o.rate = number;
        }
        else if (a == "--block")
        {
            if (number < 1.0 || number > 65536.0)
            {
                error = "--block must lie in 1 .. 65536";
                return std::nullopt;
            }
            // Truncates, so --block 512.7 gives 512.
            o.block = (int) number;
        }
        else if (a == "--bpm")
        {
            if (number < 1.0 || number > 999.0)
            {
                error = "--bpm must lie in 1 .. 999";
                return std::nullopt;
            }
            o.bpm = number;
        }
        else if (a == "--tail")
        {
            if (number < 0.0 || number > 600.0)
            {
                error = "--tail must lie in 0 .. 600 seconds";
                return std::nullopt;
            }
            o.tailSeconds = number;
        }
        else if (a == "--scale")
        {
            // This is the kit's range. The editor's narrower 0.7 .. 1.75 is checked after the
            // loop, because --kit may come later on the line.
            if (number < 0.5 || number > 4.0)
            {
                error = "--scale must lie in 0.5 .. 4";
                return std::nullopt;
            }
            o.scale = number;
            o.scaleGiven = true;
        }
        else if (a == "--seconds")
        {
            if (number <= 0.0 || number > 3600.0)
            {
                error = "--seconds must lie above 0 and up to 3600";
                return std::nullopt;
            }
            o.seconds = number;
            o.secondsGiven = true;
        }
    }

    // Returns before the cross checks, so "--help --kit" succeeds.
    if (o.help)
        return o;

    // The flags, not the default values, tell whether --skin or --scale was given, so defaults
    // never trip this rule.
    if ((o.skinGiven || o.scaleGiven || o.kit || o.page.isNotEmpty() || o.panel.isNotEmpty()) && o.screenshot.isEmpty())
    {
        error = "--skin, --scale, --kit, --page and --panel only apply with --screenshot";
        return std::nullopt;
    }

    if (o.kit && (o.page.isNotEmpty() || o.panel.isNotEmpty() || o.preset.isNotEmpty()))
    {
        error = "--kit paints the control kit alone: no --page, --panel or --preset";
        return std::nullopt;
    }

    // The default scale of 1 passes, so an editor screenshot needs no --scale.
    if (o.screenshot.isNotEmpty() && ! o.kit && (o.scale < 0.7 || o.scale > 1.75))
    {
        error = "--scale for the editor must lie in 0.7 .. 1.75";
        return std::nullopt;
    }

    if (o.midiFile.isNotEmpty() && o.phrase.isNotEmpty())
    {
        error = "give either --midi or --phrase, not both";
        return std::nullopt;
    }

    // With neither --midi nor --phrase, the demo phrase is used, so "none" applies only when asked
    // for.
    if (o.midiFile.isEmpty() && o.phrase.isEmpty())
        o.phrase = "demo";

    // With --midi the phrase stays empty and so differs from "none", which makes --seconds an
    // error there too.
    if (o.secondsGiven && o.phrase != "none")
    {
        error = "--seconds only applies with --phrase none";
        return std::nullopt;
    }

    return o;
}
} // namespace vorn::render
