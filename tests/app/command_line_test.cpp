// The executable's command line: what it accepts and what it makes of it, and what it
// refuses, with a message that names the flag at fault and the usage exit code.

#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using app::CommandLine;
using app::ParseCommandLine;
using app::ParsedCommandLine;
using app::PrefsRequest;

// Feeds argument lists to ParseCommandLine and checks the result, without running anything the
// arguments ask for. Parse puts the program's name in front, so the tables hold just what a user
// would type after it. A result is told apart by its exit code: absent when the program should go
// on with the options, the usage code with an error when refused, and 0 with text in the output
// for help. Each table row is parsed afresh and labelled through Joined, so a failure shows the
// command line it came from.
ParsedCommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "lanefire");
    return ParseCommandLine(args);
}

// The brackets keep the arguments apart where spaces would not: `--scene "Stunt 4"` becomes
// `[--scene] [Stunt 4]`, and an empty value shows as `[]`.
std::string Joined(const std::vector<const char*>& args) {
    std::string text;
    for (const char* arg : args)
        text += std::string(text.empty() ? "" : " ") + "[" + arg + "]";
    return text;
}

// One row of the accepted table: the arguments, and a check of the options they should give. The
// check is a function because each row looks at different fields.
struct Accepted {
    std::vector<const char*> args;
    std::function<void(const CommandLine&)> check;
};

TEST(CommandLineTest, AcceptedCommandLines) {
    using Action = CommandLine::Action;
    using Command = PrefsRequest::Command;
    const std::vector<Accepted> cases = {
        {{},
         [](const CommandLine& o) {
             // With no arguments at all the program plays, so every field below is checked at its
             // default.
             EXPECT_EQ(o.action, Action::Play);
             EXPECT_EQ(o.frames, 0u);
             // These test as present or absent, so the row makes sure that nothing fills them in
             // when the user has not.
             EXPECT_FALSE(o.seed || o.scene || o.dataDir);
             EXPECT_FALSE(o.headless || o.verbose || o.force || o.noAds);
         }},
        {{"--headless", "--frames", "600", "--seed", "42", "--scene", "TrackDemo"},
         [](const CommandLine& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 600u);
             EXPECT_EQ(o.seed, 42u);
             EXPECT_EQ(o.scene, "TrackDemo");
         }},
        // The ends of the ranges are in them.
        {{"--frames", "100000000", "--seed", "18446744073709551615"},
         [](const CommandLine& o) {
             // The arguments are written out as digits and compared with the constants, so
             // changing a limit in the code alone fails here. The seed's limit is 2^64 - 1, the
             // largest 64-bit unsigned number.
             EXPECT_EQ(o.frames, CommandLine::kMaxFrames);
             EXPECT_EQ(o.seed, CommandLine::kMaxSeed);
         }},
        {{"--frames=0", "--seed=0"},
         [](const CommandLine& o) {
             // The value may also be joined to its flag with "=". Zero is the lower end of both
             // ranges.
             EXPECT_EQ(o.frames, 0u);
             EXPECT_EQ(o.seed, 0u);
         }},
        {{"--race", "TimeTrial", "--world", "2", "--autopilot"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.race, "TimeTrial");
             EXPECT_EQ(o.world, 2);
             EXPECT_TRUE(o.autopilot);
         }},
        {{"--scene", "Stunt 4", "--autopilot", "--headless"},
         [](const CommandLine& o) {
             // A scene name with a space is one argument. The autopilot needs no --race here
             // because the scene is a stunt; with TrackDemo it is refused in the table further
             // down.
             EXPECT_EQ(o.scene, "Stunt 4");
             EXPECT_TRUE(o.autopilot && !o.race);
         }},
        {{"--race", "Single", "--scene", "Racer"},
         [](const CommandLine& o) {
             // --race and --scene may be combined when the scene is Racer; the refused table has
             // the same pair with TrackDemo.
             EXPECT_EQ(o.race, "Single");
             EXPECT_FALSE(o.world || o.autopilot);
         }},
        // A flag given twice means its last value.
        {{"--frames", "5", "--frames", "6"}, [](const CommandLine& o) { EXPECT_EQ(o.frames, 6u); }},
        {{"--offscreen", "--frames", "3", "--screenshot", "/tmp/x.png", "--verbose"},
         [](const CommandLine& o) {
             // A screenshot needs a frame count and can't be combined with --headless, so this row
             // gives --frames and --offscreen.
             EXPECT_TRUE(o.offscreen && o.verbose);
             EXPECT_EQ(o.screenshot, "/tmp/x.png");
         }},
        {{"--headless", "--record", "run.rec", "--realtime", "--force", "--data-dir", "d",
          "--assets", "a"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.record, "run.rec");
             EXPECT_TRUE(o.realTime && o.force);
             EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
             EXPECT_EQ(o.assets, "a");
         }},
        {{"--offscreen", "--window-size", "2400x1080"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.windowWidth, 2400);
             EXPECT_EQ(o.windowHeight, 1080);
         }},
        {{"--window-size=64x8192"},
         [](const CommandLine& o) {
             // Both ends of the range at once, one for each side: 64 is the smallest and 8192 the
             // largest. The refused table holds 63 and 9000.
             EXPECT_EQ(o.windowWidth, 64);
             EXPECT_EQ(o.windowHeight, 8192);
         }},
        {{"--replay", "run.rec", "--headless"},
         [](const CommandLine& o) { EXPECT_EQ(o.replay, "run.rec"); }},
        {{"--no-ads", "--scene", "ServicesDemo"},
         [](const CommandLine& o) {
             EXPECT_TRUE(o.noAds);
             EXPECT_EQ(o.action, Action::Play);
         }},
        {{"--list-scenes", "--assets", "a"},
         [](const CommandLine& o) {
             // --assets goes with the listing since it says where to look, while --frames is
             // refused beside it.
             EXPECT_EQ(o.action, Action::ListScenes);
             EXPECT_EQ(o.assets, "a");
         }},
        {{"prefs", "list"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.action, Action::Prefs);
             EXPECT_EQ(o.prefs.command, Command::List);
         }},
        // --data-dir before prefs, between prefs and its command, or after the command.
        {{"--data-dir", "d", "prefs", "get", "_COINS_"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.prefs.command, Command::Get);
             EXPECT_EQ(o.prefs.key, "_COINS_");
             EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
         }},
        {{"prefs", "--data-dir", "d", "set", "coins", "250"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.prefs.command, Command::Set);
             EXPECT_EQ(o.prefs.key, "coins");
             EXPECT_EQ(o.prefs.value, "250");
             // Without a type flag the value stays as typed and its kind is left to be worked out
             // from the text. The parser does not turn "250" into a number itself.
             EXPECT_EQ(o.prefs.kind, PrefsRequest::Kind::FromText);
             EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
         }},
        {{"prefs", "set", "--int", "coins", "250", "--data-dir", "d", "--force"},
         [](const CommandLine& o) {
             // Flags are taken between the command and its key as well as after the last value, so
             // the position of coins and 250 is counted without them.
             EXPECT_EQ(o.prefs.kind, PrefsRequest::Kind::Int);
             EXPECT_TRUE(o.force);
             EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
         }},
        // Negative numbers are values, not flags; anything else that starts with "-"
        // comes after "--".
        {{"prefs", "set", "debt", "-2147483648"},
         [](const CommandLine& o) { EXPECT_EQ(o.prefs.value, "-2147483648"); }},
        {{"prefs", "set", "--float", "low", "--", "-inf"},
         [](const CommandLine& o) {
             // The "--" only ends the flags and is not stored: the value is the word after it.
             // Without it "-inf" would be taken for a flag, as it is not written in digits.
             EXPECT_EQ(o.prefs.kind, PrefsRequest::Kind::Float);
             EXPECT_EQ(o.prefs.value, "-inf");
         }},
        {{"--force", "prefs", "import", "backup.json"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.prefs.command, Command::Import);
             EXPECT_EQ(o.prefs.file, "backup.json");
             EXPECT_TRUE(o.force);
         }},
        {{"prefs", "export", "backup.json", "--verbose"},
         [](const CommandLine& o) {
             EXPECT_EQ(o.prefs.command, Command::Export);
             EXPECT_EQ(o.prefs.file, "backup.json");
             EXPECT_TRUE(o.verbose);
         }},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const ParsedCommandLine parsed = Parse(c.args);
        // The parsed error is printed on failure, as it says why a line that should pass was
        // refused.
        EXPECT_FALSE(parsed.exitCode.has_value()) << parsed.error;
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.output, "");
        // Runs even when the expectations above have failed, so one run reports both the refusal
        // and the fields that are wrong.
        c.check(parsed.options);
    }
}

// One row of the refused table. The fragments are matched separately, so the wording around them
// may change without touching the test.
struct Refused {
    std::vector<const char*> args;
    // Each must be in the message.
    std::vector<std::string> says;
};

TEST(CommandLineTest, RefusedCommandLinesNameTheFlagAndEndWithTheUsageCode) {
    // Numbers too large must be refused and not wrap: the seed 18446744073709551616 is 2^64, which
    // would become 0 in 64 bits. 100000001 is one past the frame limit. Rows with two
    // contradicting flags look for both names, since the user has to know which pair to break up.
    // Where there is a way out the message has to show it, such as `prefs set KEY -- -fast` for a
    // value that looks like a flag.
    const std::vector<Refused> cases = {
        // Numbers out of range, negative, fractional, not numbers, missing.
        {{"--frames", "99999999999999999999"},
         {"--frames", "\"99999999999999999999\"", "from 0 to 100000000"}},
        {{"--frames", "100000001"}, {"--frames", "from 0 to 100000000"}},
        {{"--frames", "-5"}, {"--frames", "\"-5\"", "whole number"}},
        {{"--frames", "1.5"}, {"--frames", "whole number"}},
        {{"--frames", "lots"}, {"--frames", "\"lots\""}},
        {{"--frames", ""}, {"--frames"}},
        {{"--frames"}, {"--frames needs a value"}},
        {{"--seed", "18446744073709551616"}, {"--seed", "from 0 to 18446744073709551615"}},
        {{"--seed", "-1"}, {"--seed", "whole number"}},
        {{"--seed", "0x10"}, {"--seed"}},
        {{"--scene", ""}, {"--scene"}},
        // A run of the racer: a mode by its name, a world by its number, and the flags
        // that only mean something with --race.
        {{"--race", "single"}, {"--race", "\"single\"", "Single, Double, TimeTrial"}},
        {{"--race"}, {"--race needs a value"}},
        {{"--race", "Single", "--world", "-1"}, {"--world", "whole number from 0 to 99"}},
        {{"--race", "Single", "--world", "100"}, {"--world", "from 0 to 99"}},
        {{"--world", "1"}, {"--world goes with --race"}},
        {{"--autopilot"}, {"--autopilot goes with --race", "\"Stunt N\""}},
        {{"--autopilot", "--scene", "TrackDemo"}, {"--autopilot goes with --race"}},
        {{"--race", "Multi", "--scene", "TrackDemo"}, {"--race", "\"TrackDemo\""}},
        {{"--scene"}, {"--scene needs a value"}},
        {{"--data-dir", ""}, {"--data-dir"}},
        {{"--window-size", "2400"}, {"--window-size", "\"2400\"", "WIDTHxHEIGHT"}},
        {{"--window-size", "63x100"}, {"--window-size", "from 64 to 8192"}},
        {{"--window-size", "100x9000"}, {"--window-size", "from 64 to 8192"}},
        {{"--window-size", "wide"}, {"--window-size", "\"wide\""}},
        {{"--window-size", "-5x100"}, {"--window-size"}},
        // Words that are not ours.
        {{"--bogus"}, {"unknown flag \"--bogus\"", "lanefire --help"}},
        {{"--headless", "racer"}, {"unexpected \"racer\""}},
        // Flags that contradict each other.
        {{"--record", "a.rec", "--replay", "b.rec"}, {"--record", "--replay"}},
        {{"--headless", "--offscreen"}, {"--headless", "--offscreen"}},
        {{"--headless", "--frames", "3", "--screenshot", "x.png"}, {"--screenshot", "--headless"}},
        {{"--screenshot", "x.png"}, {"--screenshot", "--frames N"}},
        {{"--list-scenes", "--frames", "3"}, {"--frames", "--list-scenes"}},
        // prefs and its commands.
        {{"prefs"}, {"prefs needs a command", "lanefire prefs --help"}},
        {{"prefs", "frobnicate"}, {"unknown prefs command \"frobnicate\"", "import"}},
        {{"prefs", "get"}, {"prefs get needs KEY"}},
        {{"prefs", "get", "a", "b"}, {"unexpected \"b\""}},
        {{"prefs", "set", "coins"}, {"prefs set needs KEY VALUE"}},
        {{"prefs", "import"}, {"prefs import needs FILE"}},
        {{"prefs", "set", "--int", "--string", "a", "1"}, {"--int", "--string"}},
        {{"prefs", "get", "--int", "a"}, {"unknown flag \"--int\""}},
        {{"prefs", "set", "motto", "-fast"}, {"\"-fast\"", "prefs set KEY -- -fast"}},
        {{"prefs", "list", "--headless"}, {"--headless", "prefs"}},
        {{"--frames", "10", "prefs", "list"}, {"--frames", "prefs"}},
        {{"prefs", "list", "--no-ads"}, {"--no-ads", "prefs"}},
        {{"--assets", "a", "prefs", "list"}, {"--assets", "prefs"}},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const ParsedCommandLine parsed = Parse(c.args);
        // The exit code is optional, and an absent one is unequal to any number, so a line that
        // was wrongly accepted fails here.
        EXPECT_EQ(parsed.exitCode, app::kExitUsage);
        EXPECT_EQ(parsed.output, "");
        // One line, with the program's name first.
        EXPECT_TRUE(parsed.error.starts_with("lanefire: ")) << parsed.error;
        // The first newline has to be the last character, so there is exactly one and nothing
        // follows it. A message without a newline fails too. The prefix check above is needed
        // beside this one, as for an empty message both sides would be the same number.
        EXPECT_EQ(parsed.error.find('\n'), parsed.error.size() - 1) << parsed.error;
        // The fragments may come in any order and anywhere in the line.
        for (const std::string& fragment : c.says)
            EXPECT_NE(parsed.error.find(fragment), std::string::npos)
                << "no \"" << fragment << "\" in: " << parsed.error;
    }
}

// Help is a success: the text goes to the output and the error stays empty. Help for prefs, and
// for one of its commands, is asked for by putting the flag after those words, and each has its
// own usage line.
TEST(CommandLineTest, HelpGoesToTheOutputForTheProgramAndEachCommand) {
    const struct {
        std::vector<const char*> args;
        std::vector<std::string> says;
    } cases[] = {
        {{"--help"},
         {"Usage: lanefire", "--headless", "--frames N", "0 to 100000000", "--list-scenes",
          "--verbose", "--force", "prefs", "Exit codes"}},
        {{"-h"}, {"Usage: lanefire"}},
        {{"prefs", "--help"}, {"Usage: lanefire prefs", "list", "get", "set", "export", "import"}},
        {{"prefs", "set", "--help"}, {"Usage: lanefire prefs set", "KEY VALUE", "--int"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const ParsedCommandLine parsed = Parse(c.args);
        // Zero, as opposed to absent: the caller should print the output and end without playing.
        EXPECT_EQ(parsed.exitCode, 0);
        EXPECT_EQ(parsed.error, "");
        for (const std::string& fragment : c.says)
            EXPECT_NE(parsed.output.find(fragment), std::string::npos)
                << "no \"" << fragment << "\" in:\n"
                << parsed.output;
        // Laid out for a terminal: no line past 88 columns.
        std::size_t start = 0;
        // Goes from newline to newline. `end - start` is the length of the line without its
        // newline, so a line of 88 characters passes and one of 89 fails.
        for (std::size_t end = parsed.output.find('\n'); end != std::string::npos;
             start = end + 1, end = parsed.output.find('\n', start))
            EXPECT_LE(end - start, 88u) << parsed.output.substr(start, end - start);
    }
}

} // namespace
