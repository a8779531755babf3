// `lanefire prefs` beside a running game: writes are refused while another process holds
// the data folder (unless forced), reads go on with a note, and a key the game would
// default says what the game uses.

#include "app/prefs_command.hpp"

#include "engine/prefs/data_folder_lock.hpp"
#include "engine/prefs/preference_store.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using app::PrefsRequest;
using Command = PrefsRequest::Command;
using lanefire::test::ScratchFolder;

// Runs the prefs command in this process on a scratch folder and checks its exit code and what it
// writes to each stream. The helpers build requests, Prefs runs one and captures the text, and the
// fixture prepares a store and an archive that differ. Results go to the output and notes or
// refusals to the error stream, and the tests check them separately. The table here stands for the
// game's own defaults and is passed to every run; its one key, `_COINS_`, is not the `coins` that
// the fixture stores.
const game::StoredDefault kDefaults[] = {{"_COINS_", 1000, "coins"}};

// The code starts at -1 so that an outcome never filled in does not look like success, which is 0.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command with its output captured.
Outcome Prefs(const PrefsRequest& request, const std::filesystem::path& folder, bool force) {
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    Outcome outcome;
    outcome.code = app::RunPrefsCommand(request, folder, force, kDefaults, out, err);
    // The buffers and sizes of open_memstream are only good after a flush or close, so both
    // streams are closed before the text is read. The buffers then belong to the caller, who has
    // to free them.
    std::fclose(out);
    std::fclose(err);
    outcome.out.assign(outText, outSize);
    outcome.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return outcome;
}

PrefsRequest Set(std::string key, std::string value) {
    PrefsRequest r;
    r.command = Command::Set;
    r.key = std::move(key);
    r.value = std::move(value);
    return r;
}

PrefsRequest Get(std::string key) {
    PrefsRequest r;
    r.command = Command::Get;
    r.key = std::move(key);
    return r;
}

PrefsRequest Import(std::filesystem::path file) {
    PrefsRequest r;
    r.command = Command::Import;
    r.file = std::move(file);
    return r;
}

bool Contains(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

class PrefsCommandTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    // The tests take the lock themselves, so the holder that the command reports is this very
    // process.
    const std::string pid = std::to_string(getpid());

    void SetUp() override {
        // An archive holding 99 coins, and a store holding 10.
        PrefsRequest exportAll;
        exportAll.command = Command::Export;
        exportAll.file = folder.Path() / "backup.json";
        // The order makes the two differ: 99 is stored, exported, and then overwritten with 10. An
        // import that works is thus visible as 10 or another value turning into 99.
        ASSERT_EQ(Prefs(Set("coins", "99"), folder.Path(), false).code, 0);
        ASSERT_EQ(Prefs(exportAll, folder.Path(), false).code, 0);
        ASSERT_EQ(Prefs(Set("coins", "10"), folder.Path(), false).code, 0);
    }

    // The value as printed, with its newline. Notes on the error stream are left out, so this also
    // works while the folder is locked.
    std::string Coins() { return Prefs(Get("coins"), folder.Path(), false).out; }
};

TEST_F(PrefsCommandTest, WritesAreRefusedWhileAnotherHolderHasTheFolder) {
    // The lock is held for as long as this object lives, here to the end of the test.
    const engine::DataFolderLock game = engine::DataFolderLock::Acquire(folder.Path());
    ASSERT_TRUE(game.IsHeld()) << game.Problem();

    for (const PrefsRequest& request :
         {Set("coins", "500"), Import(folder.Path() / "backup.json")}) {
        const Outcome refused = Prefs(request, folder.Path(), false);
        EXPECT_EQ(refused.code, app::kExitFailed);
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(Contains(refused.err, "process " + pid)) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "--force")) << refused.err;
    }
    // Reads go on, with a word that the holder may have more than is on disk.
    const Outcome read = Prefs(Get("coins"), folder.Path(), false);
    EXPECT_EQ(read.code, 0);
    // Still 10, neither 500 nor 99: the refused set and the refused import have left the store as
    // it was.
    EXPECT_EQ(read.out, "10\n");
    EXPECT_TRUE(Contains(read.err, "process " + pid)) << read.err;

    const Outcome forced = Prefs(Set("coins", "500"), folder.Path(), true);
    EXPECT_EQ(forced.code, 0) << forced.err;
    // A forced write succeeds but does not go unnoticed: the error stream still mentions the flag
    // although the code is 0.
    EXPECT_TRUE(Contains(forced.err, "--force")) << forced.err;
    EXPECT_EQ(Coins(), "500\n");
}

TEST_F(PrefsCommandTest, WritesGoThroughOnceTheHolderHasLetGo) {
    { const engine::DataFolderLock game = engine::DataFolderLock::Acquire(folder.Path()); }
    // The braces above end the lock's life, so this write meets a free folder and needs no force.
    const Outcome set = Prefs(Set("coins", "500"), folder.Path(), false);
    EXPECT_EQ(set.code, 0) << set.err;
    // With no holder there is nothing to warn about, so the error stream stays empty.
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(Prefs(Import(folder.Path() / "backup.json"), folder.Path(), false).code, 0);
    // The import replaces the 500 just written with the archive's 99.
    EXPECT_EQ(Coins(), "99\n");
    // The command does not leave a hold of its own behind.
    EXPECT_TRUE(engine::DataFolderLock::Acquire(folder.Path()).IsHeld());
}

TEST_F(PrefsCommandTest, AKeyTheGameDefaultsSaysWhatTheGameUses) {
    const Outcome defaulted = Prefs(Get("_COINS_"), folder.Path(), false);
    EXPECT_EQ(defaulted.code, app::kExitFailed);
    // The default goes to the error stream alone. A script reading the output can't mistake it for
    // a stored value.
    EXPECT_EQ(defaulted.out, "");
    EXPECT_TRUE(Contains(defaulted.err, "not stored yet")) << defaulted.err;
    // Both parts come from the row in kDefaults: the value 1000 and its text in brackets.
    EXPECT_TRUE(Contains(defaulted.err, "1000 (coins)")) << defaulted.err;

    const Outcome unknown = Prefs(Get("nothing"), folder.Path(), false);
    EXPECT_EQ(unknown.code, app::kExitFailed);
    EXPECT_TRUE(Contains(unknown.err, "no key \"nothing\"")) << unknown.err;

    // Once stored, the stored value is the answer.
    ASSERT_EQ(Prefs(Set("_COINS_", "7"), folder.Path(), false).code, 0);
    EXPECT_EQ(Prefs(Get("_COINS_"), folder.Path(), false).out, "7\n");
}

} // namespace
