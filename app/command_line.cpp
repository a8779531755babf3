/*
 * Turns the program's arguments into a ParsedCommandLine with CLI11. Declare ties the flags and
 * the prefs commands to the fields of one CommandLine; parsing then runs the validators on the
 * words given and fills those fields. CheckParsed follows with the rules that span several flags,
 * and Explained rewords some of CLI11's own errors. ParseCommandLine ends with options and an
 * action, with help text, or with a refusal and its exit code. The callbacks hold references into
 * the CommandLine being filled, so it has to stay in place until parsing is over.
 */
#include "app/command_line.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

namespace app {

namespace {

// A whole number from 0 to `max`, in the same words whatever went wrong (a sign, a
// fraction, a word, a number past the range), so the message always says what fits.
CLI::Validator WholeNumber(std::uint64_t max) {
    // CLI11 takes an empty string from a validator as acceptance and any other string as the error
    // message.
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            // from_chars takes no sign or leading space for an unsigned type and stops at the
            // first character that is not a digit: "12.5" stops at the dot, so `stop` falls short
            // of `end`. Digits past 64 bits come back as an error in `ec`.
            const auto [stop, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || stop != end || value > max)
                return fmt::format("\"{}\" is not a whole number from 0 to {}", text, max);
            return {};
        },
        "");
}

// One of a few words, spelt as listed.
CLI::Validator OneOf(std::vector<std::string> words) {
    return CLI::Validator(
        [words](std::string& text) -> std::string {
            // The match is exact, case included: "single" is refused where "Single" is listed.
            if (std::find(words.begin(), words.end(), text) != words.end())
                return {};
            std::string list;
            // Joins the list as prose: the first word gets nothing before it, the last gets " or
            // ", those between get ", ". Three words a, b, c become "a, b or c".
            for (std::size_t i = 0; i < words.size(); ++i)
                list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
            return fmt::format("\"{}\" is not one of {}", text, list);
        },
        "");
}

// "WxH" with both sides within the window's range, written into `width` and `height`.
bool ReadWindowSize(std::string_view text, int& width, int& height) {
    // Splits at the first 'x': "2400x1080" gives "2400" and "1080". A second 'x' stays in the
    // right part and fails there, because the number must use up its whole part.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    // `out` is written before the range is checked, so a refused size can leave numbers behind:
    // "2400x10" stores 2400 and 10, then returns false. Use the results only after true.
    auto side = [](std::string_view part, int& out) {
        const auto [stop, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return !part.empty() && ec == std::errc() && stop == part.data() + part.size() &&
               out >= CommandLine::kMinWindowSide && out <= CommandLine::kMaxWindowSide;
    };
    // An 'x' at the very end is fine for substr, which then gives an empty part that `side`
    // refuses.
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

// Only judges the text, reading it into scratch numbers; the --window-size option reads it again
// to store it.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int w = 0, h = 0;
            if (!ReadWindowSize(text, w, h))
                return fmt::format("\"{}\" is not a size WIDTHxHEIGHT with each side from {} to {}",
                                   text, CommandLine::kMinWindowSide, CommandLine::kMaxWindowSide);
            return {};
        },
        "");
}

// An empty path in CommandLine means that the flag was not given, so an explicit "" has to be
// refused or it would pass for a missing flag.
CLI::Validator NotEmpty() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "needs a value, not \"\"" : "";
        },
        "");
}

// Help text in two columns, the descriptions wrapped to fit a terminal of 88 columns.
class HelpLayout : public CLI::Formatter {
public:
    // Descriptions start at this column, which leaves them 88 - 24 = 64 characters a line.
    static constexpr std::size_t kNameColumn = 24;
    static constexpr std::size_t kWidth = 88;

    // These labels replace the words CLI11 prints in its help; the empty one drops the mark beside
    // required operands.
    HelpLayout() {
        column_width(kNameColumn);
        label("OPTIONS", "FLAGS");
        label("SUBCOMMAND", "COMMAND");
        label("Positionals", "Arguments");
        label("REQUIRED", "");
    }
    // The program's description has no name column beside it, so it wraps at the full width, not
    // at the default 64.
    std::string make_description(const CLI::App* app) const override {
        return Wrapped(app->get_description(), kWidth) + "\n";
    }
    std::string make_option_desc(const CLI::Option* option) const override {
        return Wrapped(option->get_description());
    }
    // Wrapped puts in bare line breaks; format_help sets the name in its column and indents the
    // lines that follow.
    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(true), Wrapped(sub->get_description()),
                                 get_column_width());
        return out.str();
    }

private:
    // Greedy wrapping: a word joins the line while the line, one space and the word fit in
    // `width`. With width 10, "aaaa bbbbb cc" keeps the first two together (4 + 1 + 5 = 10) and
    // moves "cc" down. A word longer than the width gets its own line and is not cut.
    static std::string Wrapped(std::string_view text, std::size_t width = kWidth - kNameColumn) {
        std::string out;
        std::size_t lineLength = 0;
        while (!text.empty()) {
            // For the last word find returns npos, which min turns into the rest of the text; the
            // min below likewise keeps the skipped space from running past the end.
            const std::size_t end = std::min(text.find(' '), text.size());
            const std::string_view word = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            if (lineLength > 0 && lineLength + 1 + word.size() > width) {
                out += '\n';
                lineLength = 0;
            } else if (lineLength > 0) {
                out += ' ';
                ++lineLength;
            }
            out += word;
            lineLength += word.size();
        }
        return out;
    }
};

// Worlds are few; a larger number is a typo, refused here rather than by the run.
constexpr std::uint64_t kMaxWorld = 99;

// The declared command line: the parser, plus what the checks after parsing need.
struct Declaration {
    // Owns the options and commands that the pointers below refer to, so they are good for as long
    // as this lives.
    CLI::App app;
    // Flags that only a run of the game reads.
    std::vector<CLI::Option*> runOnly;
    // Kept because CheckParsed refuses it beside prefs; it is not run-only, since listing the
    // scenes may use it too.
    CLI::Option* assets = nullptr;
    // Bound to no field: its count after parsing is the one sign that it was given.
    CLI::Option* listScenes = nullptr;
    CLI::App* prefs = nullptr;
    // prefs set's --int, --float and --string.
    std::vector<CLI::Option*> kinds;
};

// The text opens with a line break, which sets the footer off from the groups above it.
constexpr const char* kFooter = R"(
Ending a run (its window, a quit request, --frames, Ctrl+C) sends the pause event and
then the quit event, as a phone does, so whatever saves on pause also saves on exit.
In the window, F11 toggles full screen and F12 saves a screenshot in the data folder's
"screenshots" folder.

While the game runs it holds its data folder: a second copy, `prefs set` and
`prefs import` on that folder are refused (unless given --force), since the game would
overwrite their changes when it saves on its way out.

Exit codes: 0 done, 1 something failed (a file, the display, a held data folder),
2 a mistake on the command line.)";

// Every flag and command, in one place. A new flag is one add_option or add_flag here
// (and the run-only list when only a run of the game reads it).
void Declare(Declaration& d, CommandLine& o) {
    CLI::App& app = d.app;
    app.description("Lanefire: an endless traffic racer and a motorbike stunt mode.");
    app.footer(kFooter);
    // Flags of the whole program may also follow "prefs" and its commands.
    app.fallthrough();
    app.formatter(std::make_shared<HelpLayout>());
    // A flag given twice means its last value, as people expect of a command line.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    constexpr const char* kRun = "Running";
    constexpr const char* kFolders = "Folders";
    constexpr const char* kCommon = "Other";
    // Puts the option in the "Running" group and on the list that CheckParsed walks to refuse it
    // beside prefs or --list-scenes. A run flag declared without this wrapper would be accepted
    // there and do nothing.
    const auto run = [&](CLI::Option* option) {
        d.runOnly.push_back(option->group(kRun));
        return option;
    };
    run(app.add_flag("--headless", o.headless,
                     "run without a window (null renderer, simulated clock)"));
    run(app.add_flag("--offscreen", o.offscreen,
                     "draw into an off-screen surface with the real renderer (no display "
                     "needed; how screenshots are made on a build machine)"));
    run(app.add_option("--frames", o.frames,
                       fmt::format("stop after N frames, 0 to {} (0: run until quit)",
                                   CommandLine::kMaxFrames))
            ->type_name("N")
            ->check(WholeNumber(CommandLine::kMaxFrames)));
    // No 64-bit value exceeds this limit, so the range error of from_chars does the refusing:
    // 18446744073709551616 (2^64) fails there.
    run(app.add_option("--seed", o.seed,
                       "seed of the engine's random numbers, a whole number from 0 to 2^64-1")
            ->type_name("N")
            ->check(WholeNumber(CommandLine::kMaxSeed)));
    run(app.add_option(
               "--scene", o.scene,
               "start in this scene of the scene list (default: \"Loading\", the splash; see "
               "--list-scenes)")
            ->type_name("NAME")
            ->check(NotEmpty()));
    run(app.add_option("--screenshot", o.screenshot,
                       "write a PNG of the last frame of a --frames N run, then end (drawn off "
                       "screen when there is no display)")
            ->type_name("FILE")
            ->check(NotEmpty()));
    // One text fills two fields, hence a function in place of a bound variable. The result of
    // ReadWindowSize can be ignored because the WindowSize check has passed the same text by then.
    run(app.add_option_function<std::string>(
               "--window-size",
               [&o](const std::string& text) {
                   ReadWindowSize(text, o.windowWidth, o.windowHeight);
               },
               "the window's (or the off-screen surface's) size, for example 2400x1080 "
               "(default 1280x720)")
            ->type_name("WxH")
            ->check(WindowSize()));
    run(app.add_option("--record", o.record, "write every frame's length and input into FILE")
            ->type_name("FILE")
            ->check(NotEmpty()));
    run(app.add_option("--replay", o.replay,
                       "play a recording back instead of the clock and the devices (its seed "
                       "and first scene are used); the run ends with the recording")
            ->type_name("FILE")
            ->check(NotEmpty()));
    // RunGame looks the mode up by this name and falls back to Single when the lookup fails, so a
    // word added here must be one that GameModeFromName knows.
    run(app.add_option("--race", o.race,
                       "start a run of MODE at once in the racer scene: Single, Double, "
                       "TimeTrial, FreeRide or Multi")
            ->type_name("MODE")
            ->check(OneOf({"Single", "Double", "TimeTrial", "FreeRide", "Multi"})));
    // An optional field, so world 0 can be told from no --world at all.
    run(app.add_option("--world", o.world,
                       "the world of a --race run, a whole number from 0 (default: the one "
                       "last chosen)")
            ->type_name("N")
            ->check(WholeNumber(kMaxWorld)));
    run(app.add_flag("--autopilot", o.autopilot,
                     "a --race run is driven by the game's own driver (it changes lanes to "
                     "pass traffic, takes coins and uses nitro on a clear road); in a stunt "
                     "level (--scene \"Stunt N\") our own rider rides it to the end, and under "
                     "--script it rides the first level the script starts"));
    run(app.add_option("--script", o.script,
                       "drive the game through the interface script FILE (docs/ui_scripts.md), "
                       "then end: exit code 0 when every step passed, 1 naming the first that "
                       "failed")
            ->type_name("FILE")
            ->check(NotEmpty()));
    run(app.add_flag("--realtime", o.realTime,
                     "in headless and offscreen runs, use the real clock and pace frames"));
    run(app.add_flag("--no-ads", o.noAds,
                     "show no adverts this run (the simulated banner and interstitials; "
                     "--headless runs have none either)"));

    // Not a run-only flag: the prefs commands work on this folder as well.
    app.add_option("--data-dir", o.dataDir,
                   "the folder of settings and saves (default: $LANEFIRE_DATA_DIR, else "
                   "$XDG_DATA_HOME/Lanefire, else ~/.local/share/Lanefire)")
        ->type_name("DIR")
        ->check(NotEmpty())
        ->group(kFolders);
    d.assets = app.add_option("--assets", o.assets,
                              "the game's assets folder (default: the one installed beside the "
                              "executable, else the source tree's assets/)")
                   ->type_name("DIR")
                   ->check(NotEmpty())
                   ->group(kFolders);
    // ParseCommandLine turns its count into the ListScenes action.
    d.listScenes =
        app.add_flag("--list-scenes")
            ->description("print the scene list, with whether each scene's file is there")
            ->group(kFolders);

    app.add_flag("--verbose", o.verbose,
                 "show information lines on the console too (otherwise errors only)")
        ->group(kCommon);
    app.add_flag("--force", o.force,
                 "go on although another lanefire is using the data folder (its own save "
                 "may then undo yours)")
        ->group(kCommon);
    // Last of the flags, and before the commands, which take it over.
    app.set_help_flag("-h,--help", "show this text (after prefs or one of its commands: theirs)")
        ->group(kCommon);

    // A CLI11 command copies its parent's settings when it is added: the formatter, the
    // fall-through, the option defaults and the help flag. Whatever the commands should share must
    // therefore be set above this line.
    CLI::App* prefs = app.add_subcommand(
        "prefs", "read and edit the saved settings and progress (list, get, set, export, import)");
    prefs->group("Commands");
    // The copied help flag is an option of the command's own, so its group is set again here.
    prefs->get_help_ptr()->group("Flags");
    d.prefs = prefs;
    // Replaces the footer copied from the main program; the commands added below take this one
    // over in turn.
    prefs->footer("\nEvery command works on the data folder in use (see --data-dir). A value "
                  "that starts\nwith \"-\" goes after \"--\": lanefire prefs set motto -- -fast");
    using Command = PrefsRequest::Command;
    // Adds one prefs command and returns it, so that the caller can hang operands on it. `which`
    // is captured by value because the callback runs during parsing, long after this call has
    // returned.
    const auto command = [&](const char* name, Command which, const char* what) {
        CLI::App* sub = prefs->add_subcommand(name, what)->group("Commands");
        sub->get_help_ptr()->group("Flags");
        sub->callback([&o, which] { o.prefs.command = which; });
        return sub;
    };
    command("list", Command::List,
            "every value as key<TAB>kind<TAB>value, sorted by key (tabs, newlines and "
            "backslashes shown as \\t \\n \\\\)");
    // KEY lands in the same field as the KEY of set; the command stored by the callback tells
    // which of them was meant.
    command("get", Command::Get,
            "the value alone; exit code 1 when the key is missing (then it says what the "
            "game uses until it stores one)")
        ->add_option("KEY", o.prefs.key, "the key")
        ->type_name("")
        ->required();
    CLI::App* set = command("set", Command::Set,
                            "stores and saves a value; without a flag the kind comes from the "
                            "text: a whole number is an int, a decimal (1.5, 2e3, inf) a "
                            "float, anything else a string");
    // Operands are filled in the order they are declared, so KEY must stay ahead of VALUE.
    set->add_option("KEY", o.prefs.key, "the key")->type_name("")->required();
    set->add_option("VALUE", o.prefs.value, "the value")->type_name("")->required();
    using Kind = PrefsRequest::Kind;
    // All three write the one `kind` field, which stays FromText when none is given. Their options
    // are kept so that CheckParsed can refuse two of them together, where one would otherwise
    // silently override the other.
    d.kinds = {
        set->add_flag_callback(
               "--int", [&o] { o.prefs.kind = Kind::Int; }, "store a 32-bit integer")
            ->group("Flags"),
        set->add_flag_callback(
               "--float", [&o] { o.prefs.kind = Kind::Float; }, "store a 32-bit float")
            ->group("Flags"),
        set->add_flag_callback(
               "--string", [&o] { o.prefs.kind = Kind::String; }, "store the text as it is")
            ->group("Flags"),
    };
    command("export", Command::Export, "writes every value to a JSON file")
        ->add_option("FILE", o.prefs.file, "the file to write")
        ->type_name("")
        ->required();
    // Shares `file` with export, but here it is read and not written.
    command("import", Command::Import,
            "replaces every value by the file's, after checking all of it; a bad file is "
            "refused and nothing changes")
        ->add_option("FILE", o.prefs.file, "a file written by export")
        ->type_name("")
        ->required();
    // Unknown words are reported by CheckParsed, in our words, whichever command they
    // came after; the commands fall through to the main program, so they all land there.
    app.allow_extras();
}

// CLI11 puts two blank lines between groups; one reads better.
std::string Tidied(std::string help) {
    // Takes out one line break at a time and searches again from the start, so a longer run
    // shrinks too: four breaks become three, then two. Each pass shortens the text, so the loop
    // ends.
    for (std::size_t at = help.find("\n\n\n"); at != std::string::npos; at = help.find("\n\n\n"))
        help.erase(at, 1);
    return help;
}

std::string Quoted(std::string_view text) {
    return fmt::format("\"{}\"", text);
}

// The checks CLI11 does not express: extras, flags of another mode, and flags that
// contradict each other. Empty when the command line is fine.
std::string CheckParsed(const Declaration& d, const CommandLine& o) {
    // Leftover words come first: after a parse error ParseCommandLine uses this function's answer
    // only when there are such words, and counts on it being about them.
    const std::vector<std::string> extras = d.app.remaining();
    const bool prefs = d.prefs->parsed();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        // A lone "-" has nothing after the dash and is reported as an unexpected word, not as a
        // flag.
        if (first.size() > 1 && first[0] == '-') {
            // Under prefs a single dash is probably a value: "prefs set motto -fast" is answered
            // with the "--" form, while "--fast" is just an unknown flag.
            if (prefs && first[1] != '-')
                return fmt::format("unknown flag {}; a value that starts with \"-\" goes after "
                                   "\"--\": prefs set KEY -- {}",
                                   Quoted(first), first);
            return fmt::format("unknown flag {}", Quoted(first));
        }
        // get_subcommands without a filter gives the commands that were parsed; none means that
        // the leftover word stood where a command belongs, as in "prefs lst".
        if (prefs && d.prefs->get_subcommands().empty())
            return fmt::format("unknown prefs command {}; the commands are list, get, set, "
                               "export and import",
                               Quoted(first));
        return fmt::format("unexpected {}", Quoted(first));
    }
    if (prefs && d.prefs->get_subcommands().empty())
        return "prefs needs a command: list, get, set, export or import";
    // Prefs wins when both are given; the pair itself is refused further down.
    const char* mode = prefs ? "prefs" : d.listScenes->count() > 0 ? "--list-scenes" : nullptr;
    if (mode) {
        // Names the first offender in the order of declaration, not in the order typed.
        for (const CLI::Option* option : d.runOnly)
            if (option->count() > 0)
                return fmt::format("{} is for running the game; it does not go with {}",
                                   option->get_name(), mode);
    }
    // Counts how many different flags were used, not how often: "--int --int" is one flag and
    // passes.
    if (std::count_if(d.kinds.begin(), d.kinds.end(),
                      [](const CLI::Option* kind) { return kind->count() > 0; }) > 1)
        return "give only one of --int, --float and --string";
    if (prefs && d.assets->count() > 0)
        return "--assets does not go with prefs";
    if (prefs && d.listScenes->count() > 0)
        return "--list-scenes does not go with prefs";
    if (!o.record.empty() && !o.replay.empty())
        return "--record and --replay cannot go together";
    if (o.headless && o.offscreen)
        return "--headless has no window to draw off screen; give one of --headless and "
               "--offscreen";
    // Tests whether a value is present, not what it is, so "--world 0" needs --race as well.
    if (o.world && !o.race)
        return "--world goes with --race MODE";
    // Under a script our rider waits in the stunt front end for the level the script picks.
    if (o.autopilot && !o.race && !(o.scene && o.scene->starts_with("Stunt ")) && o.script.empty())
        return "--autopilot goes with --race MODE, a stunt level (--scene \"Stunt N\") or "
               "--script";
    // "--scene Racer" merely repeats what --race chooses by itself, so that pair is let through.
    if (o.race && o.scene && *o.scene != "Racer")
        return fmt::format("--race runs in the racer scene, not {}", Quoted(*o.scene));
    if (!o.script.empty() && (!o.replay.empty() || !o.record.empty()))
        return "--script drives the input itself; it does not go with --record or --replay";
    // A run with frames at 0 goes on until a quit request, so it has no last frame known in
    // advance; "--frames 0" counts the same as leaving the flag out.
    if (!o.screenshot.empty() && (o.headless || o.frames == 0))
        return "--screenshot needs the renderer (not --headless) and --frames N";
    return {};
}

// CLI11's own words for the mistakes it finds, said the way the rest of our messages are.
std::string Explained(const Declaration& d, const CLI::ParseError& e) {
    const std::string_view what = e.what();
    // Gathers the options of all three levels: the program, prefs, and the prefs commands. The
    // empty filter in the loop below asks for every command, used or not.
    std::vector<const CLI::App*> apps = {&d.app, d.prefs};
    for (const CLI::App* sub : d.prefs->get_subcommands({}))
        apps.push_back(sub);
    // CLI11 begins this message with the option's name and a colon. Matching the colon too keeps a
    // name from matching a longer one that starts the same way. "--frames" without a number
    // becomes "--frames needs a value (N)".
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        for (const CLI::App* app : apps)
            for (const CLI::Option* option : app->get_options())
                if (what.starts_with(option->get_name() + ":"))
                    return fmt::format("{} needs a value ({})", option->get_name(),
                                       option->get_type_name());
    }
    // Lists all operands of the command that was used, not just the missing one: "prefs set motto"
    // is told that prefs set needs KEY VALUE.
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        for (const CLI::App* command : d.prefs->get_subcommands()) {
            std::string needs;
            for (const CLI::Option* operand : command->get_options(
                     [](const CLI::Option* option) { return option->get_positional(); }))
                needs += (needs.empty() ? "" : " ") + operand->get_name();
            return fmt::format("prefs {} needs {}", command->get_name(), needs);
        }
    }
    // The validators' messages pass through here too, with the option's name put in front by
    // CLI11.
    return std::string(what);
}

} // namespace

// An empty exitCode in the result means go on; both help and a refusal set it.
ParsedCommandLine ParseCommandLine(std::span<const char* const> args) {
    ParsedCommandLine result;
    Declaration d;
    // Given outright, since CLI11 would otherwise take the name from args[0].
    d.app.name("lanefire");
    Declare(d, result.options);
    CommandLine& o = result.options;
    // Fills in the error and exit code and returns a copy of the result, pointing to the help of
    // prefs when that was in use.
    const auto refuse = [&](std::string_view problem) {
        const bool prefs = d.prefs->parsed();
        result.error =
            fmt::format("lanefire: {} (see lanefire {}--help)\n", problem, prefs ? "prefs " : "");
        result.exitCode = kExitUsage;
        return result;
    };
    try {
        // CLI11 takes argc/argv as a non-const char pointer array it never writes.
        d.app.parse(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    } catch (const CLI::CallForHelp&) {
        // For a command line that reached a command, help() gives that command's text, not the
        // main one.
        result.output = Tidied(d.app.help());
        result.exitCode = 0;
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.output = Tidied(d.app.help("", CLI::AppFormatMode::All));
        result.exitCode = 0;
        return result;
    } catch (const CLI::ParseError& e) {
        // An unknown word is what went wrong first, whatever CLI11 stumbled on after it.
        if (const std::string problem = CheckParsed(d, o);
            !problem.empty() && !d.app.remaining().empty())
            return refuse(problem);
        // With no leftover words the other checks are passed over: parsing broke off, so the
        // fields may be only partly filled.
        return refuse(Explained(d, e));
    }
    if (const std::string problem = CheckParsed(d, o); !problem.empty())
        return refuse(problem);
    // Otherwise the action keeps its default, Play.
    if (d.prefs->parsed())
        o.action = CommandLine::Action::Prefs;
    else if (d.listScenes->count() > 0)
        o.action = CommandLine::Action::ListScenes;
    return result;
}

} // namespace app
