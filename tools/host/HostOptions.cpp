/*
 * Turns the host tool's command line into a HostOptions record, checks it, and names channel
 * layouts both ways. parse reads the command word and the module path first, then walks the
 * remaining arguments in order. Each option sets a field, appends to a list (parameters, scheduled
 * changes, block pattern, editor actions) or stops with a message in error, and option values come
 * through a shared helper that advances the index. Checks that span several options run after the
 * loop, so the order of options on the line does not matter for them; the scheduled changes are
 * also sorted there. usage holds the help text, and layoutFromName is what --layout uses to read
 * each side of its value.
 */
#include "HostOptions.h"

#include "TestSignal.h"

#include <algorithm>
#include <cmath>

// Matching ignores surrounding spaces and case, so " Stereo " reads as stereo. A name that matches
// nothing gives nullopt, which parse reports as an unknown layout.
std::optional<juce::AudioChannelSet> HostOptions::layoutFromName (const juce::String& name)
{
    const auto n = name.trim().toLowerCase();
    if (n == "mono") return juce::AudioChannelSet::mono();
    if (n == "stereo") return juce::AudioChannelSet::stereo();
    if (n == "5.1") return juce::AudioChannelSet::create5point1();
    if (n == "7.1") return juce::AudioChannelSet::create7point1();
    if (n == "7.1.2") return juce::AudioChannelSet::create7point1point2();
    if (n == "7.1.4") return juce::AudioChannelSet::create7point1point4();
    if (n == "7.0") return juce::AudioChannelSet::create7point0();
    if (n == "quad") return juce::AudioChannelSet::quadraphonic();
    if (n == "lcr") return juce::AudioChannelSet::createLCR();
    if (n == "disabled") return juce::AudioChannelSet::disabled();
    // The count is whatever follows the first colon; getIntValue reads text that is not a number
    // as 0, so "discrete:x" gives discreteChannels (0), not nullopt.
    if (n.startsWith ("discrete:"))
        return juce::AudioChannelSet::discreteChannels (n.fromFirstOccurrenceOf (":", false, false).getIntValue());
    return std::nullopt;
}

// A disabled set is named by that word alone; any other set gets its description followed by its
// channel count, so a stereo set ends in " (2 ch)".
juce::String HostOptions::nameOfLayout (const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return "disabled";
    return set.getDescription() + " (" + juce::String (set.size()) + " ch)";
}

juce::String HostOptions::usage()
{
    // The signal names are spliced in from TestSignal::names(), so the list shown follows whatever
    // signals that module offers.
    return "usage:\n"
           "  quivet-host info <module.vst3>\n"
           "  quivet-host render <module.vst3> [options]\n"
           "  quivet-host editor <module.vst3> [options]\n"
           "options:\n"
           "  --rate <Hz>                sample rate (48000)\n"
           "  --rates <Hz,Hz,...>        render one instance at each rate in turn, prepared afresh\n"
           "                             for each as a host does when its rate changes; each render\n"
           "                             opens with \"rate: <Hz>\" (in place of --rate; --out and\n"
           "                             --png keep the last)\n"
           "  --block <samples>          maximum block size (512)\n"
           "  --block-pattern <a,b,...>  sizes of the blocks processed, cycled\n"
           "  --layout <in>:<out>        mono, stereo, 5.1, 7.1, 7.1.2, 7.1.4, 7.0, quad, lcr, discrete:N\n"
           "  --bpm <value|none>         play-head tempo (120)\n"
           "  --time-signature <n/d|none> play-head time signature (4/4)\n"
           "  --no-playhead              give the plug-in no play head at all\n"
           "  --in <file.wav>            input file (else --signal)\n"
           "  --signal <name>            " + TestSignal::names() + " (impulse)\n"
           "                             demo: three plucked notes at 0, 0.125 and 0.25 s, each\n"
           "                             opening with a sharp transient\n"
           "  --seconds <s>              length of the generated signal (3)\n"
           "  --gain-db <dB>             level of the generated signal (0)\n"
           "  --out <file.wav>           write the output, 32-bit float\n"
           "  --load-state <file>        restore this state block before rendering\n"
           "  --save-state <file>        write the state block after rendering\n"
           "  --param <id>=<0..1>        set a parameter (normalised), repeatable\n"
           "  --param-at <sample>:<id>=<0..1>\n"
           "                             set a parameter on the audio thread right before the block\n"
           "                             starting at that sample (a block spanning it is split\n"
           "                             there), as a host plays automation; repeatable\n"
           "  --bypass                   process as bypassed\n"
           "  --peaks <level>            print every output sample above the level\n"
           "  --settle-ms <ms>           message-loop time after loading (200)\n"
           "analysis:\n"
           "  --find-taps                find the delayed copies of the input in the output and\n"
           "                             print \"input onsets: <sample> ...\", then\n"
           "                             \"dry: <n> samples, gain <g>, channels <g> ...\" (the copy at\n"
           "                             the reported latency) or \"dry: none\", one line per tap\n"
           "                             \"tap <k>: <n> samples, <ms> ms, <bars> bars, gain <g>,\n"
           "                             channels <g> ...\" and \"taps: <count>\". Lags count from the\n"
           "                             input; bars are at the play-head tempo (left out without\n"
           "                             one); gains are signed, relative to the input, \"gain\" is\n"
           "                             the loudest channel's. An impulse input is read directly;\n"
           "                             any other is divided out of the output (cross-correlation\n"
           "                             whitened by the input's spectrum); a steady tone cannot\n"
           "                             tell its periods apart and gets a warning line\n"
           "  --tap-threshold <gain>     weakest copy reported, linear gain to the input (0.01)\n"
           "  --tap-spacing-ms <ms>      a peak this close to a stronger copy is part of it (5)\n"
           "  --png <file.png>           picture of the output: a lane per channel, seconds, bar\n"
           "                             lines, input onsets, dry copy and taps\n"
           "  --png-size <w>x<h>         its size (1600 x (84 + 200 per output channel))\n"
           "validator checks (every output sample is checked; non-finite ones fail the render):\n"
           "  --random-params <seed>     another thread sets random parameters to random values\n"
           "                             (a sequence fixed by the seed) while the audio runs\n"
           "  --state-round-trips        another thread saves and at once restores the state\n"
           "                             while the audio runs (JUCE's hosting code, which wants\n"
           "                             these calls on the message thread, logs an assertion for\n"
           "                             each in a Debug build: expected)\n"
           "  --stress                   both of the above, seed 1; each render then prints\n"
           "                             \"stress: parameter changes=<n> state round trips=<n> seed=<s>\"\n"
           "  --repeat <n>               create, render and destroy the instance n times (1),\n"
           "                             each run opened by \"run <k> of <n>\"\n"
           "  --realtime                 pace the blocks at real time (the other threads then act\n"
           "                             over the whole render)\n"
           "editor (needs an X display with the XTest extension; --layout, --load-state, --param,\n"
           "--rate, --block, --bpm and --time-signature apply too):\n"
           "  --screenshot <file.png>    picture of the editor as the display shows it, taken after\n"
           "                             the input below, before the editor closes; prints\n"
           "                             \"wrote: <file>\"\n"
           "  --click <x>,<y>            a left click at a point of the editor (in the editor's\n"
           "                             pixels), made with the display's pointer; repeatable, in order\n"
           "  --right-click <x>,<y>      the same with the right button\n"
           "  --long-press <x>,<y>       the left button held for 1.3 s, and on until the screen\n"
           "                             shows a change (at most 10 s), as a user holds until\n"
           "                             something opens; the audio pauses meanwhile\n"
           "  --wait-ms <ms>             a pause, the message loop running\n"
           "  --open-close <n>           open and close the editor n times (1); the input and the\n"
           "                             picture belong to the first opening, and each opening\n"
           "                             prints \"editor <k>: <width> x <height>\"\n"
           "  --open-ms <ms>             how long each opening lasts before the input (500)\n"
           "  --audio                    audio (the looping demo signal) through the instance at\n"
           "                             real-time pace the whole time; prints \"audio blocks: <n>\n"
           "                             nonfinite blocks: <n>\"\n"
           "  --reopen-screenshot <file> after the editor closed and the instance was destroyed, a\n"
           "                             new instance opens its editor and this picture is taken\n"
           "exit status: 0 done, 1 failed, 2 bad command line, 3 non-finite output samples\n";
}

// Fills options in place: fields that no argument touches keep what the caller's record held.
// Returns true with command "help" for an empty line or a help request; otherwise it returns false
// with error set at the first bad argument or failed check, leaving the options already set as
// they were.
bool HostOptions::parse (int argc, char* argv[], HostOptions& options, juce::String& error)
{
    juce::StringArray args;
    // argv[0] is the program's own path, so the arguments start at 1.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty())
    {
        options.command = "help";
        return true;
    }

    // Only "help" and "--help" are singled out here; any other first word is stored as the command
    // as it stands.
    options.command = args[0];
    if (options.command == "help" || options.command == "--help")
    {
        options.command = "help";
        return true;
    }

    if (args.size() < 2)
    {
        error = "missing module path";
        return false;
    }
    options.module = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Returns the following argument and moves i past it, so the loop does not read it again
        // as an option. At the end of the list it sets error and returns an empty string, which
        // the option still parses (as 0 for a number); the check after the branch chain then
        // returns false.
        auto next = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
            {
                error = "missing value after " + arg;
                return {};
            }
            return args[++i];
        };
        // Paths are resolved against the working directory, each read through next.
        auto file = [&] { return juce::File::getCurrentWorkingDirectory().getChildFile (next()); };

        // getDoubleValue reads text that is not a number as 0, which the positive-rate check after
        // the loop rejects.
        if (arg == "--rate") options.sampleRate = next().getDoubleValue();
        else if (arg == "--rates")
        {
            // Cleared first, so a later --rates replaces an earlier one rather than adding to it.
            options.sampleRates.clear();
            for (auto& token : juce::StringArray::fromTokens (next(), ",", {}))
                options.sampleRates.push_back (token.getDoubleValue());
        }
        else if (arg == "--block") options.blockSize = next().getIntValue();
        else if (arg == "--block-pattern")
        {
            // Appended without clearing: "--block-pattern 64 --block-pattern 32,16" makes one
            // cycle of 64, 32, 16.
            for (auto& token : juce::StringArray::fromTokens (next(), ",", {}))
                options.blockPattern.push_back (token.getIntValue());
        }
        else if (arg == "--layout")
        {
            const auto value = next();
            // The value is split at its first colon, so discrete:N works only on the output side:
            // "mono:discrete:4" gives mono and four discrete channels, while "discrete:4:stereo"
            // fails. A value with no colon leaves an empty output name, which is rejected.
            const auto in = layoutFromName (value.upToFirstOccurrenceOf (":", false, false));
            const auto out = layoutFromName (value.fromFirstOccurrenceOf (":", false, false));
            if (! in || ! out)
            {
                error = "unknown layout " + value;
                return false;
            }
            options.inputLayout = *in;
            options.outputLayout = *out;
            options.layoutGiven = true;
        }
        else if (arg == "--bpm")
        {
            const auto value = next();
            // "none" empties the optional, so the play head carries no tempo at all; any other
            // text is read as a number.
            if (value == "none") options.bpm.reset();
            else options.bpm = value.getDoubleValue();
        }
        else if (arg == "--time-signature")
        {
            const auto value = next();
            // "3/4" gives the pair (3, 4); without a slash the whole text is the numerator and the
            // denominator reads as 0.
            if (value == "none") options.timeSignature.reset();
            else options.timeSignature = std::make_pair (value.upToFirstOccurrenceOf ("/", false, false).getIntValue(),
                                                         value.fromFirstOccurrenceOf ("/", false, false).getIntValue());
        }
        else if (arg == "--no-playhead") options.noPlayHead = true;
        else if (arg == "--in") options.inputWav = file();
        else if (arg == "--signal") options.signal = next();
        else if (arg == "--seconds") options.seconds = next().getDoubleValue();
        else if (arg == "--gain-db") options.gainDb = next().getDoubleValue();
        else if (arg == "--out") options.outputWav = file();
        else if (arg == "--load-state") options.loadState = file();
        else if (arg == "--save-state") options.saveState = file();
        else if (arg == "--param")
        {
            const auto value = next();
            // Split at the first '=': "gain=0.5" gives id "gain" and 0.5. Without '=' the whole
            // text becomes the id and the value reads as 0.
            options.parameters.emplace_back (value.upToFirstOccurrenceOf ("=", false, false),
                                             value.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        }
        else if (arg == "--param-at")
        {
            const auto value = next();
            const auto sample = value.upToFirstOccurrenceOf (":", false, false).trim();
            const auto assignment = value.fromFirstOccurrenceOf (":", false, false);
            // The sample must be plain digits, so a negative or fractional position fails here.
            // "4800:mix=1" gives sample 4800, id "mix" and value 1; the id is everything between
            // the first colon and the first '=' after it.
            if (! value.containsChar (':') || ! assignment.containsChar ('=') || sample.isEmpty()
                || ! sample.containsOnly ("0123456789"))
            {
                error = "--param-at wants <sample>:<id>=<value>, got " + value;
                return false;
            }
            // The changes are kept in command-line order for now and sorted by sample once every
            // argument has been read.
            options.scheduledChanges.push_back ({ sample.getLargeIntValue(), assignment.upToFirstOccurrenceOf ("=", false, false),
                                                  assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue() });
        }
        else if (arg == "--bypass") options.bypass = true;
        else if (arg == "--peaks") options.printPeaksAbove = next().getFloatValue();
        else if (arg == "--settle-ms") options.settleMs = next().getIntValue();
        else if (arg == "--png") options.outputPng = file();
        else if (arg == "--png-size")
        {
            // Lower-cased so that "800X600" reads the same as "800x600": width 800, height 600.
            const auto value = next().toLowerCase();
            options.pngWidth = value.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            options.pngHeight = value.fromFirstOccurrenceOf ("x", false, false).getIntValue();
            // Both numbers are read before the check; with no 'x' the width takes the whole text
            // and the height reads as 0, so the value fails either way.
            if (! value.containsChar ('x') || options.pngWidth <= 0 || options.pngHeight <= 0)
            {
                error = "--png-size wants <width>x<height>, got " + value;
                return false;
            }
        }
        else if (arg == "--find-taps") options.findTaps = true;
        else if (arg == "--tap-threshold") options.tapThresholdGain = next().getFloatValue();
        else if (arg == "--tap-spacing-ms") options.tapSpacingMs = next().getDoubleValue();
        else if (arg == "--random-params") options.randomParametersSeed = next().getLargeIntValue();
        else if (arg == "--state-round-trips") options.stateRoundTrips = true;
        else if (arg == "--stress")
        {
            // A seed given earlier with --random-params is kept; one given after --stress
            // overwrites the 1, since options are applied in order.
            if (! options.randomParametersSeed)
                options.randomParametersSeed = 1;
            options.stateRoundTrips = true;
        }
        else if (arg == "--repeat") options.repeat = next().getIntValue();
        else if (arg == "--realtime") options.realtime = true;
        else if (arg == "--screenshot") options.screenshot = file();
        else if (arg == "--reopen-screenshot") options.reopenScreenshot = file();
        else if (arg == "--open-close") options.editorCycles = next().getIntValue();
        else if (arg == "--open-ms") options.editorOpenMs = next().getIntValue();
        else if (arg == "--audio") options.editorAudio = true;
        else if (arg == "--wait-ms")
        {
            EditorAction action;
            // Negative waits are clamped to 0, so a wait never makes the session skip the message
            // loop by a negative time.
            action.holdMs = juce::jmax (0, next().getIntValue());
            options.editorActions.push_back (action);
        }
        else if (arg == "--click" || arg == "--right-click" || arg == "--long-press")
        {
            const auto value = next();
            const auto comma = value.indexOfChar (',');
            // indexOfChar gives -1 when there is no comma and 0 for an empty x, so comma <= 0
            // rejects both. Each side must be plain digits, so negative coordinates fail.
            if (comma <= 0 || ! value.substring (0, comma).trim().containsOnly ("0123456789")
                || ! value.substring (comma + 1).trim().containsOnly ("0123456789"))
            {
                error = arg + " wants <x>,<y> in pixels, got " + value;
                return false;
            }
            EditorAction action;
            action.kind = EditorAction::Kind::press;
            action.position = { value.substring (0, comma).getIntValue(), value.substring (comma + 1).getIntValue() };
            // The numbers follow X11's button numbering, where 1 is the left button and 3 the
            // right.
            action.button = arg == "--right-click" ? 3 : 1;
            // A click is held for 30 ms. A long press is held for 1300 ms, and holdUntilChanged
            // lets EditorSession hold it on until the screen shows a change.
            action.holdMs = arg == "--long-press" ? 1300 : 30;
            action.holdUntilChanged = arg == "--long-press";
            options.editorActions.push_back (action);
        }
        else
        {
            error = "unknown option " + arg;
            return false;
        }

        // Catches a value that next could not supply: next only sets error, so this is where that
        // failure stops the parse.
        if (error.isNotEmpty())
            return false;
    }

    // With --rates the first rate becomes sampleRate whatever --rate said: "--rate 44100 --rates
    // 96000,48000" leaves 96000.
    if (! options.sampleRates.empty())
        options.sampleRate = options.sampleRates.front();
    // Rejects zero, negative, NaN and infinite rates, so a rate given as text that is not a number
    // fails here.
    const auto positive = [] (double rate) { return rate > 0.0 && std::isfinite (rate); };
    if (! positive (options.sampleRate) || ! std::all_of (options.sampleRates.begin(), options.sampleRates.end(), positive)
        || options.blockSize <= 0)
    {
        error = "sample rate and block size must be positive";
        return false;
    }
    if (options.editorCycles < 1 || options.editorOpenMs < 0)
    {
        error = "--open-close must be at least 1, --open-ms at least 0";
        return false;
    }
    // The comparisons are negated so that NaN fails as well: a NaN threshold makes "> 0.0f" false
    // and is rejected. --seconds must lie in (0, 3600].
    if (! (options.tapThresholdGain > 0.0f) || ! (options.tapSpacingMs >= 0.0) || options.repeat < 1
        || ! (options.seconds > 0.0 && options.seconds <= 3600.0))
    {
        error = "--tap-threshold must be positive, --seconds in (0, 3600], --tap-spacing-ms at least 0, --repeat at least 1";
        return false;
    }
    // A stable sort, so changes at the same sample keep their command-line order.
    std::stable_sort (options.scheduledChanges.begin(), options.scheduledChanges.end(),
                      [] (const auto& a, const auto& b) { return a.sample < b.sample; });

    // Checked after the loop, so --block may come before or after --block-pattern. With block 512,
    // the pattern 64,1024 fails at 1024, and a pattern size of 0 fails too.
    for (auto size : options.blockPattern)
    {
        if (size <= 0 || size > options.blockSize)
        {
            error = "block pattern sizes must lie in 1.." + juce::String (options.blockSize);
            return false;
        }
    }
    return true;
}
