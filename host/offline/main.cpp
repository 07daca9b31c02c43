// dravik-offline: a command-line host for the plug-in's registration library. It loads the
// library through its exported entry points, prints what it registers, renders WAV files
// offline through it, and without an input file renders a drum loop of its own as a demo.

#include "host/aax/PluginIdentity.h"
#include "host/aax/StemFormats.h"
#include "host/offline/DemoSignal.h"
#include "host/offline/EditorSnapshot.h"
#include "host/offline/Interruption.h"
#include "host/offline/OfflineRender.h"
#include "host/offline/OutputFile.h"
#include "host/offline/WavFile.h"
#include "core/OutsideText.h"
#include "modules/DravikFreeParameterIds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace korv::aax;
using namespace korv::offline;

namespace
{
// Every message this program writes to standard error starts with this name and a colon.
constexpr const char* programName = "dravik-offline";
// Exit code for a run that fails after its arguments were accepted; a failure caused by a signal
// returns a different code (see fail).
constexpr int exitFailure = 1;
// Exit code for bad arguments, used both for parse errors and for file or folder names that are
// not UTF-8.
constexpr int exitUsage = 2;
// A file render shows its progress bar without --progress only when standard error is a terminal
// and the input is longer than this many seconds at its own rate.
constexpr double progressThresholdSeconds = 10.0;
// Rates a recording can have; outside them a header is broken, and a huge one would cost minutes.
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 768000.0;

// Printed as it stands by --help. The default library path is a macro from the build, joined to
// the neighbouring literals at compile time, so the text names the path this binary was built
// with.
const char* const usageText =
    "usage: dravik-offline [--plugin LIBRARY] --info\n"
    "       dravik-offline [--plugin LIBRARY] [options] INPUT.wav OUTPUT.wav\n"
    "       dravik-offline [--plugin LIBRARY] [--block N] [--keep-latency] [--force] [--demo DIR]\n"
    "       dravik-offline [--plugin LIBRARY] [--force] --editor-snapshot FILE.png [--set ID=VALUE...]\n"
    "       dravik-offline --version | --help\n"
    "\n"
    "Renders INPUT.wav through the plug-in into OUTPUT.wav, in the input's sample format. The\n"
    "plug-in's latency is compensated: the output lines up with the input sample for sample and\n"
    "is as long as the input, so with --bypass or GlobalBypass=1 it is the input.\n"
    "\n"
    "With no input file, renders a drum loop of its own at several Rozaz settings into DIR\n"
    "(--demo or --out-dir; default ./dravik-demo) and prints peak, RMS, crest factor and latency.\n"
    "--info lists the registration and the parameters with their defaults.\n"
    "\n"
    "options:\n"
    "  --plugin LIBRARY   the plug-in library to load. The program needs the library its build\n"
    "                     made, and loads it by that build's full path:\n"
    "                     " DRAVIK_DEFAULT_PLUGIN_PATH "\n"
    "                     (the AAX folder of the build; not the LV2 or VST3 plug-in). A copy of\n"
    "                     the program elsewhere still loads that file; when the build folder has\n"
    "                     moved, give --plugin with the library's new place\n"
    "  --set ID=VALUE     set a parameter to a plain value (e.g. --set DravRozaz=0.8); repeatable\n"
    "  --bypass           turn the host's Master Bypass on\n"
    "  --block N          host block size in samples (default 1024)\n"
    "  --keep-latency     write the plug-in's output as it comes, latency samples late, the\n"
    "                     last latency samples of the render cut off\n"
    "  --float            write 32-bit float samples (keeps peaks above full scale)\n"
    "  --force            replace a file that exists: OUTPUT.wav and the --state-out file, the\n"
    "                     demo's files, the snapshot. A folder, device, FIFO or socket is never\n"
    "                     replaced, nor what a link leads to (the link itself is)\n"
    "  --state-in FILE    restore the plug-in's state chunk from FILE before rendering\n"
    "  --state-out FILE   save the plug-in's state chunk to FILE after rendering\n"
    "  --progress         always show the progress bar (by itself it shows for long files\n"
    "                     when standard error is a terminal)\n"
    "  --editor-snapshot FILE.png  paint the plug-in's editor into FILE.png (no display needed)\n";

// Filled by parse in one pass over argv and only read after that. The run modes (info, editor
// snapshot, demo, file render) are chosen in main from these fields.
struct Options
{
    // The default comes from the build. pluginGiven tells a path the user typed apart from this
    // default: the load error adds a hint only for the default, and the UTF-8 check covers only a
    // given path.
    std::string pluginPath = DRAVIK_DEFAULT_PLUGIN_PATH;
    bool pluginGiven = false;
    bool info = false;
    bool help = false;
    bool version = false;
    bool masterBypass = false;
    bool forceProgress = false;
    bool force = false;
    bool keepLatency = false;
    bool floatOutput = false;
    int blockSize = 1024;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string stateIn, stateOut, outDir, editorSnapshot;
    // Kept only so that messages about the folder name the option the way the user spelt it.
    std::string outDirOption = "--demo";   // as spelt: --demo or --out-dir
    std::vector<std::string> files;
    // Every option that starts with a dash and is longer than two characters, except the listing
    // ones (--plugin, --info, --help, --version). Values taken by an option are not recorded.
    // parse's cross-checks read the first entry to name the option that does not fit.
    std::vector<std::string> renderOptions;   // as given, for the checks of what goes together
    // Options that only mean something when rendering a file. --set is also accepted with
    // --editor-snapshot, because the demo check skips the snapshot mode.
    std::vector<std::string> fileOnlyOptions;
};

// When a signal has been recorded, the caller's message is dropped in favour of the signal. The
// code follows the shell convention of 128 plus the signal number, so SIGINT (2) gives 130.
// Otherwise the message is printed with the program's prefix and the given code is returned.
int fail (const std::string& message, int code = exitFailure)
{
    // What fails after a signal fails because of it (the program stops at its next safe point,
    // see Interruption.h): the signal is what the user is told, and the shell's code for it.
    if (const auto signal = interruption())
    {
        std::cerr << programName << ": interrupted (" << signalName (signal) << "); nothing was replaced" << std::endl;
        return 128 + signal;
    }
    std::cerr << programName << ": " << message << std::endl;
    return code;
}

// For the render's progress: whether to go on.
bool notInterrupted()
{
    // Used as the progress callback's return value: it turns false as soon as any signal has been
    // recorded.
    return interruption() == 0;
}

void warn (const std::string& message)
{
    std::cerr << programName << ": warning: " << message << std::endl;
}

// Returns nullopt with error set on the first bad argument. Otherwise it returns the options after
// checking which of them can go together. --help and --version skip those checks.
std::optional<Options> parse (int argc, char** argv, std::string& error)
{
    Options options;
    // The key is normalised: -h counts as --help and --out-dir counts as --demo, so an alias pair
    // is caught as one option. For example, "--demo a --out-dir b" fails with "options --demo and
    // --out-dir are one option, given twice".
    std::vector<std::pair<std::string, std::string>> seen;   // each option's one name, as spelt
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Only --set is repeatable: a second value would silently win.
        if (arg.size() > 1 && arg[0] == '-' && arg != "--set")
        {
            const std::string key = arg == "-h" ? "--help" : arg == "--out-dir" ? "--demo" : arg;
            const auto earlier = std::find_if (seen.begin(), seen.end(), [&] (const auto& s) { return s.first == key; });
            if (earlier != seen.end())
            {
                error = earlier->second == arg ? "option " + arg + " is given twice"
                                               : "options " + earlier->second + " and " + arg + " are one option, given twice";
                return std::nullopt;
            }
            seen.emplace_back (key, arg);
        }
        // Takes the next argument by moving i forward, so a value is never read as an option or a
        // file even when it starts with a dash. For example, "--state-in -x" reads the file "-x".
        // A missing value at the end of argv sets the error.
        auto value = [&] () -> std::optional<std::string> {
            if (i + 1 >= argc)
            {
                error = "option " + arg + " needs a value";
                return std::nullopt;
            }
            return std::string (argv[++i]);
        };

        // This runs before the option is checked, so an unknown option is also recorded, but parse
        // then fails on it below anyway.
        if (arg != "--plugin" && arg != "--info" && arg != "--help" && arg != "-h" && arg != "--version"
            && arg.size() > 2 && arg[0] == '-')
            options.renderOptions.push_back (arg);
        if (arg == "--set" || arg == "--bypass" || arg == "--float" || arg == "--state-in"
            || arg == "--state-out" || arg == "--progress")
            options.fileOnlyOptions.push_back (arg);

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (arg == "--info")
            options.info = true;
        else if (arg == "--bypass")
            options.masterBypass = true;
        else if (arg == "--progress")
            options.forceProgress = true;
        else if (arg == "--force")
            options.force = true;
        else if (arg == "--keep-latency")
            options.keepLatency = true;
        else if (arg == "--float")
            options.floatOutput = true;
        else if (arg == "--plugin" || arg == "--state-in" || arg == "--state-out" || arg == "--out-dir" || arg == "--demo"
                 || arg == "--set" || arg == "--block" || arg == "--editor-snapshot")
        {
            const auto v = value();
            if (! v)
                return std::nullopt;

            if (arg == "--plugin")
            {
                options.pluginPath = *v;
                options.pluginGiven = true;
            }
            else if (arg == "--state-in")
                options.stateIn = *v;
            else if (arg == "--state-out")
                options.stateOut = *v;
            else if (arg == "--out-dir" || arg == "--demo")
            {
                options.outDir = *v;
                options.outDirOption = arg;
            }
            else if (arg == "--editor-snapshot")
                options.editorSnapshot = *v;
            else if (arg == "--set")
            {
                // The split is at the first '=', so "A=b=c" sets A to "b=c". An empty ID ("=1") is
                // refused. An empty value ("A=") passes here and is left to setParameter.
                const auto equals = v->find ('=');
                if (equals == std::string::npos || equals == 0)
                {
                    error = "--set takes ID=VALUE, not \"" + *v + "\"";
                    return std::nullopt;
                }
                options.sets.emplace_back (v->substr (0, equals), v->substr (equals + 1));
            }
            else
            {
                // Only ASCII digits, one to nine of them, are accepted before conversion, so
                // getIntValue cannot overflow an int (999999999 is below INT_MAX). Anything else,
                // such as "+5", "1e3" or "-1", becomes 0 and fails the range check. "2048" passes.
                const juce::String text (*v);
                const auto digits = text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() <= 9;
                options.blockSize = digits ? text.getIntValue() : 0;
                if (options.blockSize < 1 || options.blockSize > 1048576)
                {
                    error = "--block takes a whole number of samples from 1 to 1048576, not \"" + *v + "\"";
                    return std::nullopt;
                }
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else
            options.files.push_back (arg);
    }

    // Returned before the cross-checks, so "--help --info in.wav" still prints the help. In main,
    // help wins over version.
    if (options.help || options.version)
        return options;

    // Nothing given is left unused without a word.
    if (options.info && (! options.renderOptions.empty() || ! options.files.empty()))
    {
        error = (options.renderOptions.empty() ? std::string ("a file") : options.renderOptions.front())
              + " does not go with --info, which lists the plug-in at its defaults";
        return std::nullopt;
    }
    // The picture takes the parameters' values and a place to go; anything else would be ignored.
    if (! options.editorSnapshot.empty())
    {
        const auto unused = std::find_if (options.renderOptions.begin(), options.renderOptions.end(), [] (const std::string& given) {
            return given != "--editor-snapshot" && given != "--set" && given != "--force";
        });
        if (unused != options.renderOptions.end() || ! options.files.empty())
        {
            error = (unused != options.renderOptions.end() ? *unused : std::string ("a file"))
                  + " does not go with --editor-snapshot, which paints the editor (only --set and --force go with it)";
            return std::nullopt;
        }
    }
    // Exactly zero files (demo, info or snapshot) or exactly two (input then output) are accepted.
    // This check runs after the info and snapshot checks, so those report their own errors first.
    if (options.files.size() == 1 || options.files.size() > 2)
    {
        error = "give an input and an output WAV file, or none for the demo";
        return std::nullopt;
    }
    // Checks demo mode only. Info mode was already checked against every render option, and the
    // snapshot mode accepts --set.
    if (! options.info && options.editorSnapshot.empty() && options.files.empty() && ! options.fileOnlyOptions.empty())
    {
        error = options.fileOnlyOptions.front() + " goes with an input and an output file, not with the demo";
        return std::nullopt;
    }
    // outDir is set only by --demo or --out-dir, so this catches either option given next to two
    // files.
    if (! options.files.empty() && ! options.outDir.empty())
    {
        error = "--demo and --out-dir are for the demo, not for rendering a file";
        return std::nullopt;
    }
    return options;
}

// JUCE's strings decode a malformed sequence as some other character (the overlong C0 AF as '/'),
// so a name that is not UTF-8 could lead to another file: such names are refused before anything
// is read or written. A relative name is taken in the working folder, whose path must be text too.
std::optional<std::string> whyANameIsNotText (const Options& options)
{
    // Each name is paired with how messages describe it. Names that were not given are null and
    // skipped. The plug-in path is checked only when --plugin was given, since otherwise it is the
    // build's own path.
    const std::pair<std::string, const std::string*> names[] = {
        { "the --plugin library", options.pluginGiven ? &options.pluginPath : nullptr },
        { "the --state-in file", options.stateIn.empty() ? nullptr : &options.stateIn },
        { "the --state-out file", options.stateOut.empty() ? nullptr : &options.stateOut },
        { "the " + options.outDirOption + " folder", options.outDir.empty() ? nullptr : &options.outDir },
        { "the --editor-snapshot file", options.editorSnapshot.empty() ? nullptr : &options.editorSnapshot },
        { "the input file", options.files.size() > 0 ? &options.files[0] : nullptr },
        { "the output file", options.files.size() > 1 ? &options.files[1] : nullptr },
    };

    // Starts true only in demo mode without --demo. The default folder "dravik-demo" is then
    // relative, so the working folder's path must be checked even though the user typed no name.
    bool anyRelative = options.files.empty() && options.outDir.empty() && options.editorSnapshot.empty() && ! options.info;
    for (const auto& [what, name] : names)
    {
        if (name == nullptr)
            continue;
        if (! korv::isValidUtf8 (name->data(), name->size()))
            return what + " name \"" + korv::escapeForDisplay (*name)
                 + "\" is not valid UTF-8; the program takes only file and folder names that are";
        // An empty name, or one that does not start with '/', is resolved against the working
        // folder, so it makes that folder's path part of the file's path.
        anyRelative = anyRelative || name->empty() || name->front() != '/';
    }

    if (anyRelative)
    {
        char buffer[PATH_MAX];
        // If getcwd fails, folder is null and nothing is reported here; only a path that was read
        // and is not UTF-8 is refused.
        if (const char* folder = ::getcwd (buffer, sizeof (buffer)); folder != nullptr && ! korv::isValidUtf8 (folder, std::strlen (folder)))
            return "the working folder's path \"" + korv::escapeForDisplay (folder)
                 + "\" is not valid UTF-8; give full paths, or run the program from another folder";
    }
    return std::nullopt;
}

// Formats the version as hex padded to five digits, plus major.minor.patch taken from bits 16 and
// up, 8–15 and 0–7. For example, 0x20105 gives "0x20105 (2.1.5)" and 0x105 gives "0x00105
// (0.1.5)".
std::string hexVersion (std::uint32_t version)
{
    return "0x" + juce::String::toHexString ((int) version).paddedLeft ('0', 5).toStdString() + " ("
         + std::to_string (version >> 16) + "." + std::to_string ((version >> 8) & 0xff) + "."
         + std::to_string (version & 0xff) + ")";
}

void printRegistration (const RecordingCollection& collection)
{
    // The library may give the same package name more than once (one per product line).
    std::vector<std::string> packageNames;
    // Duplicates are dropped and the first-seen order is kept. The label below then uses the count
    // of distinct names to choose between singular and plural.
    for (const auto& name : collection.packageNames)
        if (std::find (packageNames.begin(), packageNames.end(), name) == packageNames.end())
            packageNames.push_back (name);

    std::cout << "manufacturer:    " << collection.manufacturerName << "\n"
              << (packageNames.size() == 1 ? "package name:    " : "package names:   ");
    for (size_t i = 0; i < packageNames.size(); ++i)
        std::cout << (i > 0 ? ", " : "") << '"' << packageNames[i] << '"';
    std::cout << "\npackage version: " << hexVersion (collection.packageVersion) << "\n";

    for (const auto& effect : collection.effects)
    {
        std::cout << "effect:          " << effect.id << "\n  names:         ";
        for (size_t i = 0; i < effect.names.size(); ++i)
            std::cout << (i > 0 ? ", " : "") << '"' << effect.names[i] << '"';
        std::cout << "\n  category:      ";
        for (size_t i = 0; i < effect.categories.size(); ++i)
            std::cout << (i > 0 ? ", " : "") << categoryText (effect.categories[i]);
        // Prints "none" when the effect has no meters; otherwise each meter is printed as "id
        // (name)".
        std::cout << "\n  meters:        " << (effect.meters.empty() ? "none" : "");
        for (const auto& [id, name] : effect.meters)
            std::cout << id << " (" << name << ") ";
        std::cout << "\n  instance class: " << effect.instanceClass << "\n";

        int number = 1;
        for (const auto& component : effect.components)
        {
            // Each component's properties are read as numbers. Stem formats are turned into names,
            // and the four-character IDs are cast to 32 bits for display. Bypass and multi-mono
            // show "yes" only when the property is exactly 1.
            const auto in = StemFormat (component.get (Property::inputStemFormat));
            const auto out = StemFormat (component.get (Property::outputStemFormat));
            std::cout << "  component " << number++ << ":   " << stemFormatName (in) << " -> " << stemFormatName (out)
                      << ", native " << fourCharText (std::uint32_t (component.get (Property::nativePluginId)))
                      << ", offline " << fourCharText (std::uint32_t (component.get (Property::audioSuitePluginId)))
                      << ", manufacturer " << fourCharText (std::uint32_t (component.get (Property::manufacturerId)))
                      << ", product " << fourCharText (std::uint32_t (component.get (Property::productId)))
                      << ", bypass " << (component.get (Property::canBypass) == 1 ? "yes" : "no")
                      << ", multi-mono " << (component.get (Property::supportsMultiMono) == 1 ? "yes" : "no")
                      << "\n";
        }
    }
}

// Prints one table row per parameter that the instance describes; any index whose info cannot be
// read is skipped. changesSound is indexed the same way. The note is added only where it covers
// the index and marks the parameter as having no effect on the sound.
void printParameters (IPluginInstance& instance, const std::vector<bool>& changesSound)
{
    struct Row
    {
        juce::String id, name, range, defaultValue, note;
    };
    std::vector<Row> rows;
    for (int i = 0; i < instance.numParameters(); ++i)
    {
        ParameterInfo info;
        if (instance.getParameterInfo (i, &info) != kOk)
            continue;
        double defaultPlain = 0.0;
        instance.normalisedToPlain (i, info.defaultNormalised, &defaultPlain);
        // Zero-filled, so if the instance writes nothing the text column is empty rather than
        // garbage.
        char text[128] = {};
        instance.getParameterText (i, info.defaultNormalised, text, sizeof (text));
        const bool noEffect = size_t (i) < changesSound.size() && ! changesSound[size_t (i)];
        rows.push_back ({ info.id, info.name, juce::String (info.minimumPlain) + " to " + juce::String (info.maximumPlain),
                          juce::String (defaultPlain) + " (" + juce::String (text) + ")", noEffect ? "does not change the sound" : "" });
    }

    const Row header { "ID", "name", "plain range", "default (as shown)", "" };
    // Column widths start at the header's widths and grow to the widest cell. Columns are
    // separated by two spaces.
    size_t widths[4] = { size_t (header.id.length()), size_t (header.name.length()), size_t (header.range.length()),
                         size_t (header.defaultValue.length()) };
    for (const auto& row : rows)
    {
        widths[0] = std::max (widths[0], size_t (row.id.length()));
        widths[1] = std::max (widths[1], size_t (row.name.length()));
        widths[2] = std::max (widths[2], size_t (row.range.length()));
        widths[3] = std::max (widths[3], size_t (row.defaultValue.length()));
    }

    // The last column is padded only when a note follows it, so rows without a note end with no
    // trailing spaces.
    auto print = [&] (const Row& row) {
        std::cout << "  " << row.id.paddedRight (' ', int (widths[0]) + 2) << row.name.paddedRight (' ', int (widths[1]) + 2)
                  << row.range.paddedRight (' ', int (widths[2]) + 2)
                  << (row.note.isEmpty() ? row.defaultValue : row.defaultValue.paddedRight (' ', int (widths[3]) + 2) + row.note)
                  << "\n";
    };
    std::cout << "parameters:\n";
    print (header);
    for (const auto& row : rows)
        print (row);
}

// Redraws one line on standard error, using a carriage return so each update overwrites the
// previous one. It writes only when the whole-number percentage changes, so there are at most 101
// writes. A hidden bar does nothing.
class ProgressBar
{
public:
    explicit ProgressBar (bool shown) : visible (shown) {}

    ~ProgressBar()
    {
        // Ends the line only if the bar was actually drawn, so later messages start on a fresh
        // line and a hidden bar leaves no empty line.
        if (visible && lastPercent >= 0)
            std::cerr << std::endl;
    }

    void update (double fraction)
    {
        // Truncated and clamped: 0.999 shows 99%, and anything above 1 shows 100%. With a width of
        // 40 characters, 50% draws 20 '#' and 20 '.'.
        const int percent = juce::jlimit (0, 100, int (fraction * 100.0));
        if (! visible || percent == lastPercent)
            return;
        lastPercent = percent;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::cerr << "\rrendering [" << std::string (size_t (filled), '#') << std::string (size_t (width - filled), '.')
                  << "] " << percent << "%" << std::flush;
    }

private:
    bool visible;
    int lastPercent = -1;
};

// Loads the library; a failure to load the default one says where that default comes from.
std::unique_ptr<OfflineSession> loadSession (const Options& options, std::string& error)
{
    auto session = OfflineSession::load (options.pluginPath, error);
    // The hint about the build folder is added only for the built-in path; a --plugin path the
    // user gave gets the loader's message alone.
    if (session == nullptr && ! options.pluginGiven)
        error += " (this program needs the library of the build it was made in; give --plugin LIBRARY when that"
                 " build folder has moved)";
    return session;
}

// Prints the registration, then tries a stereo instance at 48 kHz and falls back to mono. The
// first channel count for which both the sound measurement and opening succeed prints the
// parameter table. If neither works, the error left by the mono attempt is reported.
int runInfo (const Options& options)
{
    std::string error;
    auto session = loadSession (options, error);
    if (session == nullptr)
        return fail (error);

    printRegistration (session->registration());
    for (const int channels : { 2, 1 })
    {
        const auto changesSound = session->measureWhichParametersChangeTheSound (channels, error);
        if (! changesSound.empty() && session->openInstance (channels, 48000.0, error))
        {
            printParameters (session->instance(), changesSound);
            return 0;
        }
    }
    return fail (error);
}

std::string decibelText (float gain)
{
    // Silence is floored at -150 dB. Positive values get a '+' and every value gets two decimals,
    // so a gain of 2.0 gives "+6.02".
    const auto db = juce::Decibels::gainToDecibels (gain, -150.0f);
    return ((db > 0.0f ? "+" : "") + juce::String (db, 2)).toStdString();
}

// Checks and reads in a fixed order: outputs, WAV header, sample rate, state file, library,
// instance for the input's channels, state, parameter settings, audio. It then renders, saves the
// state and writes every file to a temporary place before putting them all in place. Warnings
// about the name and clipping come only after success.
int runFile (const Options& options)
{
    std::string error;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (options.files[0]);
    const auto outputFile = cwd.getChildFile (options.files[1]);
    // An empty juce::File stands for "no --state-out" throughout this function.
    const auto stateFile = options.stateOut.empty() ? juce::File() : cwd.getChildFile (options.stateOut);

    // Every output is checked before the audio is read, so nothing is written when one would fail.
    auto checkOutput = [&] (const juce::File& target, const std::string& what) -> std::optional<std::string> {
        // An output that names the input file is refused, because replacing the input would
        // destroy the audio still to be read.
        if (sameFile (target, inputFile))
            return "the " + what + " " + target.getFullPathName().toStdString() + " is the input file; choose another name";
        return checkOutputPath (target, what, options.force);
    };
    if (auto problem = checkOutput (outputFile, "output file"))
        return fail (*problem);
    if (stateFile != juce::File())
    {
        if (auto problem = checkOutput (stateFile, "state file"))
            return fail (*problem);
        // Only checked when --state-out was given; two outputs with one name would have one
        // overwrite the other.
        if (sameFile (stateFile, outputFile))
            return fail ("the state file and the output file are both " + stateFile.getFullPathName().toStdString());
    }

    WavLayout layout;
    if (! inspectWav (inputFile, layout, error))
        return fail (error);
    // Written as a negated range test so that a NaN rate, which fails both comparisons, is also
    // refused. 44100 passes and 4000 fails; both limits are inclusive.
    if (! (layout.sampleRate >= minSampleRate && layout.sampleRate <= maxSampleRate))
        return fail ("the input file " + inputFile.getFullPathName().toStdString() + " says its sample rate is "
                     + std::to_string (std::int64_t (layout.sampleRate)) + " Hz; the program takes "
                     + std::to_string (int (minSampleRate)) + " to " + std::to_string (int (maxSampleRate)) + " Hz");

    // Read before the plug-in is loaded, so that a file that cannot be a state is named at once.
    juce::MemoryBlock stateIn;
    const auto stateInFile = options.stateIn.empty() ? juce::File() : cwd.getChildFile (options.stateIn);
    if (stateInFile != juce::File() && ! readStateFile (stateInFile, stateIn, error))
        return fail (error);

    auto session = loadSession (options, error);
    if (session == nullptr)
        return fail (error);

    // The channel count is checked against the plug-in before any audio is read.
    if (! session->openInstance (layout.numChannels, layout.sampleRate, error))
        return fail (error);

    if (stateInFile != juce::File())
    {
        std::string note;
        // A restore can succeed with a note, which is only shown as a warning.
        if (! session->loadState (stateIn, stateInFile, error, note))
            return fail (error);
        if (! note.empty())
            warn (note);
    }

    // Applied after the restored state, so --set overrides it. Settings are applied in the order
    // given, and --bypass comes last of all.
    for (const auto& [id, value] : options.sets)
        if (! session->setParameter (id, value, error))
            return fail (error);

    if (options.masterBypass && ! session->setParameter (korv::aax::identity::masterBypassId, "1", error))
        return fail (error);

    AudioFileData input;
    if (! readWavAudio (inputFile, layout, input.audio, error))
        return fail (error);
    // The frames actually present are rendered; the warning gives both counts so the user can see
    // how much is missing.
    if (layout.isCutShort())
        warn ("the input file " + inputFile.getFullPathName().toStdString() + " is cut short: it holds "
              + std::to_string (layout.numFrames) + " of the " + std::to_string (layout.framesAnnounced)
              + " samples its header announces; rendering those");

    AudioFileData output;
    output.sampleRate = layout.sampleRate;
    // With --float the output is 32-bit float; otherwise it keeps the input's bit depth and float
    // or integer form. For example, a 24-bit integer input gives a 24-bit integer output.
    output.bitsPerSample = options.floatOutput ? 32 : layout.bitsPerSample;
    output.isFloat = options.floatOutput || layout.isFloat;
    bool rendered = false;
    {
        // The bar's line is ended before anything else is said.
        const bool longFile = input.audio.getNumSamples() > layout.sampleRate * progressThresholdSeconds;
        ProgressBar bar (options.forceProgress || (longFile && ::isatty (STDERR_FILENO) != 0));
        // Latency compensation is on unless --keep-latency was given. The callback both moves the
        // bar and stops the render once a signal has been recorded.
        rendered = session->render (input.audio, output.audio, options.blockSize, ! options.keepLatency,
                                    [&bar] (double fraction) { bar.update (fraction); return notInterrupted(); }, error);
    }
    if (! rendered)
        return fail (error);

    // Saved after the render, so the chunk reflects the instance as it ended.
    juce::MemoryBlock state;
    if (stateFile != juce::File() && ! session->saveState (state, error))
        return fail (error);

    // Every file is complete before any is put in place; on any failure the temporary files go
    // and nothing new is left behind.
    NewFile outputNew (outputFile);
    WavWriteResult written;
    if (! outputNew.write ([&] (juce::OutputStream& out, std::string& problem) {
            return writeWav (out, output.audio, output.sampleRate, output.bitsPerSample, output.isFloat, written, problem);
        }, error))
        return fail (error);

    std::vector<NewFile*> files { &outputNew };
    std::optional<NewFile> stateNew;
    if (stateFile != juce::File())
    {
        stateNew.emplace (stateFile);
        // The writer reports only whether the stream write succeeded; it leaves the problem text
        // empty.
        if (! stateNew->write ([&state] (juce::OutputStream& out, std::string&) { return out.write (state.getData(), state.getSize()); },
                               error))
            return fail (error);
        files.push_back (&*stateNew);
    }

    if (! putInPlace (files, options.force, error))
        return fail (error);

    // This warning comes after the files are in place, because the name is accepted and only
    // flagged.
    if (! outputFile.getFileName().endsWithIgnoreCase (".wav"))
        warn ("the output file " + outputFile.getFullPathName().toStdString()
              + " does not end in .wav; it holds WAV data all the same");

    const auto peak = measureLevels (output.audio).peak;
    // Integer outputs only, since float keeps the peaks. The suggested cut is the peak in dB,
    // rounded up to a tenth. For example, a peak of 1.5 is 3.52 dB, which becomes 35.2 when
    // multiplied by 10, is rounded up to 36 and gives "3.6 dB or more lower".
    if (! output.isFloat && written.clippedSamples > 0)
        warn (std::to_string (written.clippedSamples) + " samples over full scale were clipped (peak "
              + decibelText (peak) + " dBFS); to keep them, write float with --float, or set GlobalOutputVolume "
              + juce::String (std::ceil (juce::Decibels::gainToDecibels (peak) * 10.0f) / 10.0f, 1).toStdString()
              + " dB or more lower");
    return 0;
}

// Checks the image path before loading anything, then paints a stereo instance at 48 kHz after
// applying the --set values in order. An invalid image fails with whatever error
// renderEditorSnapshot set.
int runEditorSnapshot (const Options& options)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.editorSnapshot));
    if (auto problem = checkOutputPath (file, "image file", options.force))
        return fail (*problem);

    std::string error;
    auto session = loadSession (options, error);
    if (session == nullptr || ! session->openInstance (2, 48000.0, error))
        return fail (error);

    for (const auto& [id, value] : options.sets)
        if (! session->setParameter (id, value, error))
            return fail (error);

    const auto image = renderEditorSnapshot (*session, error);
    if (! image.isValid() || ! writePngFile (file, image, options.force, error))
        return fail (error);
    return 0;
}

// Renders one generated stereo loop, 4 seconds at 48 kHz, once for each of five Rozaz values. All
// six files are written as 32-bit float, and a table row is printed for each.
int runDemo (const Options& options)
{
    constexpr double sampleRate = 48000.0;
    constexpr double seconds = 4.0;
    const float rozazSettings[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (
        options.outDir.empty() ? juce::String ("dravik-demo") : juce::String (options.outDir));
    const auto folderPath = folder.getFullPathName().toStdString();
    // An existing non-folder is refused here. createDirectory then reports any other failure, and
    // its message is quoted in the error.
    if (folder.exists() && ! folder.isDirectory())
        return fail ("the demo folder " + folderPath + " is not a folder");
    if (const auto made = folder.createDirectory(); made.failed())
        return fail ("cannot create the folder " + folderPath + ": " + inSentence (made.getErrorMessage().toStdString()));

    // Every file the demo writes is checked before any is.
    const auto inputName = juce::String ("demo-input.wav");
    // Two decimals in the name, so 0.25 gives "demo-rozaz-0.25.wav".
    auto renderName = [] (float rozaz) { return "demo-rozaz-" + juce::String (rozaz, 2) + ".wav"; };
    // The input plus one name per setting: six files, all checked before the first is written.
    juce::StringArray names { inputName };
    for (const auto rozaz : rozazSettings)
        names.add (renderName (rozaz));
    for (const auto& name : names)
        if (auto problem = checkOutputPath (folder.getChildFile (name), "demo file", options.force))
            return fail (*problem);

    // The files are put in place together at the end, all or none, so that a failure or a
    // signal half way leaves the folder as it was.
    std::string error;
    // Held through pointers so that each NewFile keeps its address as the vector grows, since
    // putInPlace receives raw pointers to them at the end.
    std::vector<std::unique_ptr<NewFile>> demoFiles;
    // Appends the file before writing it, so one that fails mid-write is still owned by the
    // vector. The clip count in written is not used, because float output does not clip.
    auto writeDemoFile = [&] (const juce::String& name, const juce::AudioBuffer<float>& audio) {
        demoFiles.push_back (std::make_unique<NewFile> (folder.getChildFile (name)));
        WavWriteResult written;
        return demoFiles.back()->write ([&] (juce::OutputStream& out, std::string& problem) {
            return writeWav (out, audio, sampleRate, 32, true, written, problem);
        }, error);
    };

    const auto dry = makeDemoDrumLoop (sampleRate, seconds, 2);
    if (! writeDemoFile (inputName, dry))
        return fail (error);

    auto decibels = [] (float gain) {
        return juce::String (juce::Decibels::gainToDecibels (gain, -150.0f), 2).paddedLeft (' ', 10);
    };
    bool anyOverFullScale = false;
    // Crest is peak over RMS in dB; a silent render (RMS 0) uses a ratio of 1 and shows 0.00. A
    // peak above 1 is shown with '+' and '*', so 1.2 prints "+1.58 *".
    auto row = [&] (const juce::String& setting, const juce::String& file, const Levels& levels, const juce::String& latency) {
        // A peak over full scale is marked: an integer file of this render would clip.
        const bool over = levels.peak > 1.0f;
        anyOverFullScale = anyOverFullScale || over;
        std::cout << setting.paddedRight (' ', 8) << file.paddedRight (' ', 24)
                  << (over ? ("+" + juce::String (juce::Decibels::gainToDecibels (levels.peak), 2) + " *").paddedLeft (' ', 10)
                           : decibels (levels.peak))
                  << decibels (levels.rms) << decibels (levels.rms > 0.0f ? levels.peak / levels.rms : 1.0f)
                  << latency.paddedLeft (' ', 10) << "\n";
    };

    std::cout << "Dravik-Free offline demo: a " << seconds << " s drum loop at " << sampleRate << " Hz, written to "
              << folder.getFullPathName() << "\n\n"
              << juce::String ("Rozaz").paddedRight (' ', 8) << juce::String ("file").paddedRight (' ', 24)
              << juce::String ("peak dBFS").paddedLeft (' ', 10) << juce::String ("RMS dBFS").paddedLeft (' ', 10)
              << juce::String ("crest dB").paddedLeft (' ', 10) << juce::String ("latency").paddedLeft (' ', 10) << "\n";
    // The dry loop has no plug-in latency, so its column shows "-".
    row ("input", inputName, measureLevels (dry), "-");

    for (const auto rozaz : rozazSettings)
    {
        // A fresh instance per setting, so every render starts from the same state.
        auto session = loadSession (options, error);
        if (session == nullptr)
            return fail (error);
        // Rozaz is set as text, for example "0.25", on an instance with the loop's channel count
        // at the demo's rate.
        if (! session->openInstance (dry.getNumChannels(), sampleRate, error)
            || ! session->setParameter (korv::kParameter_DravRozaz.toStdString(), juce::String (rozaz).toStdString(), error))
            return fail (error);

        juce::AudioBuffer<float> wet;
        // Uses the same block size and compensation choice as a file render, but never shows a
        // progress bar; the callback only watches for signals.
        if (! session->render (dry, wet, options.blockSize, ! options.keepLatency, [] (double) { return notInterrupted(); }, error))
            return fail (error);

        const auto name = renderName (rozaz);
        if (! writeDemoFile (name, wet))
            return fail (error);

        // The latency shown is the instance's figure after its render, in samples.
        row (juce::String (rozaz, 2), name, measureLevels (wet), juce::String (session->instance().latencySamples()));
    }

    std::vector<NewFile*> files;
    for (const auto& file : demoFiles)
        files.push_back (file.get());
    // All six files are put in place in one call, only after every render has succeeded.
    if (! putInPlace (files, options.force, error))
        return fail (error);
    std::cout << "\nThe files are 32-bit float; the latency is " << (options.keepLatency ? "kept" : "compensated") << ".\n";
    if (anyOverFullScale)
        std::cout << "* peak above full scale (0 dBFS): a 16- or 24-bit file of this render would clip.\n";
    return 0;
}
} // namespace

// Parse errors and non-UTF-8 names exit with the usage code. --help and --version exit with 0
// before any name is checked.
int main (int argc, char** argv)
{
    std::string error;
    const auto options = parse (argc, argv, error);
    if (! options)
        return fail (error + " (see --help)", exitUsage);

    if (options->help)
    {
        std::cout << usageText;
        return 0;
    }
    if (options->version)
    {
        std::cout << programName << " " << DRAVIK_VERSION << "\n";
        return 0;
    }

    // Checked before any mode runs, so no file is read or written under a name that is not valid
    // UTF-8.
    if (const auto problem = whyANameIsNotText (*options))
        return fail (*problem, exitUsage);

    // Info mode writes nothing and starts before signals are caught, so a signal here ends it the
    // ordinary way.
    if (options->info)
        return runInfo (*options);

    // The modes that write files stop at a safe point on a signal and clean up after themselves.
    catchInterruptions();
    if (! options->editorSnapshot.empty())
        return runEditorSnapshot (*options);
    if (options->files.empty())
        return runDemo (*options);
    return runFile (*options);
}
