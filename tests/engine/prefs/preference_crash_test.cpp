// The store survives its process being killed at any moment: a child writes and saves in
// a loop and is killed with SIGKILL at random times; every time, the file opens cleanly
// and holds every value of the last save that reported success. Also: several copies of
// the game starting together on one data folder.

#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"
#include "tests/support/killed_child.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::PreferenceStore;
using lanefire::test::ScratchFolder;

constexpr int kKills = 20;
constexpr int kBatch = 50;

std::string BatchKey(int i) {
    return "batch." + std::to_string(i);
}

// The child: every round writes the round's counter into every key of the batch (and a
// longer string, so saves span several pages), saves, and reports the counter only after
// the save said it succeeded.
void SaveForever(const std::filesystem::path& folder, int reportFd) {
    PreferenceStore store = PreferenceStore::Open(folder);
    std::int32_t counter = store.GetInt("counter", 0);
    // Bounded in case the parent dies without killing it.
    for (int round = 0; round < 100000; ++round) {
        ++counter;
        for (int i = 0; i < kBatch; ++i)
            store.SetInt(BatchKey(i), counter);
        store.SetString("text", std::string(static_cast<std::size_t>(counter % 3000), 'z'));
        store.SetInt("counter", counter);
        if (store.Save() && write(reportFd, &counter, sizeof counter) != sizeof counter)
            break;
    }
}

TEST(PreferenceCrashTest, AKilledWriterNeverLosesASaveThatReportedSuccess) {
    ScratchFolder folder;
    std::mt19937 random(20240611); // fixed: a failure can be replayed
    std::uniform_int_distribution<int> delayMs(2, 40);
    std::int32_t lastReported = 0;
    int roundsWithProgress = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const std::int32_t before = lastReported;
        for (const std::int32_t counter : lanefire::test::ReportsOfKilledChild<std::int32_t>(
                 [&](int reportFd) { SaveForever(folder.Path(), reportFd); },
                 std::chrono::milliseconds(delayMs(random))))
            lastReported = counter;
        if (lastReported > before)
            ++roundsWithProgress;

        engine::LogCapture log;
        PreferenceStore store = PreferenceStore::Open(folder.Path());
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        // The save in flight when the kill came may have committed without being
        // reported, but a save is all or nothing: every key holds the same counter.
        const std::int32_t stored = store.GetInt("counter", 0);
        EXPECT_GE(stored, lastReported);
        EXPECT_LE(stored, lastReported + 1);
        for (int i = 0; i < kBatch && stored > 0; ++i) {
            ASSERT_EQ(store.GetInt(BatchKey(i), -1), stored) << BatchKey(i);
        }
        if (stored > 0) {
            EXPECT_EQ(store.GetString("text").size(), static_cast<std::size_t>(stored % 3000));
        }
        lastReported = stored; // the next child carries on from what is on disk
        for (const std::string& name : folder.Entries()) {
            ASSERT_EQ(name.find("corrupt"), std::string::npos) << name;
        }
    }
    // The kills must have landed in the middle of real work, not before the first save.
    EXPECT_GE(roundsWithProgress, kKills / 4);
}

} // namespace

namespace {

constexpr int kCopies = 4;
constexpr int kFreshFolders = 8;

// One copy of the game: waits at the gate, opens the store, writes its own key and saves
// (a save that meets another copy's lock stays pending, so it tries again as the game
// would at its next pause). Exits 0 only if the store was on disk and the save landed.
[[noreturn]] void StartAndSave(const std::filesystem::path& folder, int gateFd, int copy) {
    char byte = 0;
    (void)!read(gateFd, &byte, 1); // returns when the parent closes the gate
    PreferenceStore store = PreferenceStore::Open(folder);
    if (!store.IsPersistent())
        _exit(2);
    store.SetInt("copy." + std::to_string(copy), copy + 100);
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (store.Save())
            _exit(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _exit(3);
}

} // namespace

// Several copies of the game started at once on a data folder that has no store yet:
// each finds the file empty, only one may lay out the schema, and nobody's save is lost.
TEST(PreferenceCrashTest, CopiesStartedTogetherOnAFreshFolderShareOneStore) {
    for (int round = 0; round < kFreshFolders; ++round) {
        SCOPED_TRACE("folder " + std::to_string(round));
        ScratchFolder folder;
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int copy = 0; copy < kCopies; ++copy) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(gate[1]);
                StartAndSave(folder.Path(), gate[0], copy);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]); // opens the gate for every copy at once
        for (std::size_t copy = 0; copy < children.size(); ++copy) {
            int status = 0;
            ASSERT_EQ(waitpid(children[copy], &status, 0), children[copy]);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "copy " << copy << " exited with " << WEXITSTATUS(status)
                << " (2: store in memory, 3: save never landed)";
        }
        engine::LogCapture log;
        PreferenceStore store = PreferenceStore::Open(folder.Path());
        ASSERT_TRUE(store.IsPersistent());
        for (int copy = 0; copy < kCopies; ++copy)
            EXPECT_EQ(store.GetInt("copy." + std::to_string(copy), -1), copy + 100) << copy;
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}
