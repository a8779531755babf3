// One holder per data folder: a second attempt is refused with the holder's process id,
// whether it comes from this process or another; a holder that lets go or is killed
// leaves the folder free; several processes fighting over it never hold it together.

#include "engine/prefs/data_folder_lock.hpp"
#include "tests/support/scratch_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::DataFolderLock;
using Status = DataFolderLock::Status;
using lanefire::test::ScratchFolder;

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PidLine(pid_t pid) {
    return std::to_string(pid) + "\n";
}

TEST(DataFolderLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    ScratchFolder folder;
    const std::filesystem::path data = folder.Path() / "data"; // made by the lock
    DataFolderLock first = DataFolderLock::Acquire(data);
    ASSERT_EQ(first.GetStatus(), Status::Held) << first.Problem();
    EXPECT_EQ(Contents(first.File()), PidLine(getpid()));

    const DataFolderLock second = DataFolderLock::Acquire(data);
    EXPECT_EQ(second.GetStatus(), Status::Busy);
    EXPECT_EQ(second.Holder(), static_cast<long>(getpid()));
    const std::string line = engine::DescribeLockHolder(second, data);
    EXPECT_NE(line.find("process " + std::to_string(getpid())), std::string::npos) << line;
    EXPECT_NE(line.find(data.string()), std::string::npos) << line;

    // A move hands the hold over; the moved-from object lets nothing go.
    DataFolderLock moved = std::move(first);
    first.Release();
    EXPECT_EQ(DataFolderLock::Acquire(data).GetStatus(), Status::Busy);

    moved.Release();
    EXPECT_FALSE(std::filesystem::exists(moved.File())) << "the lock file outlived its holder";
    const DataFolderLock third = DataFolderLock::Acquire(data);
    EXPECT_EQ(third.GetStatus(), Status::Held) << third.Problem();
}

TEST(DataFolderLockTest, AKilledHolderLeavesNoLockBehind) {
    ScratchFolder folder;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        DataFolderLock lock = DataFolderLock::Acquire(folder.Path());
        const char held = lock.IsHeld() ? 'y' : 'n';
        (void)!write(ready[1], &held, 1);
        for (;;)
            pause(); // until killed
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    ASSERT_EQ(held, 'y');

    const DataFolderLock whileAlive = DataFolderLock::Acquire(folder.Path());
    EXPECT_EQ(whileAlive.GetStatus(), Status::Busy);
    EXPECT_EQ(whileAlive.Holder(), static_cast<long>(child));

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The dead holder's file, with its id, is still there; it is no lock.
    const std::filesystem::path file = folder.Path() / DataFolderLock::kFileName;
    ASSERT_EQ(Contents(file), PidLine(child));
    const DataFolderLock afterDeath = DataFolderLock::Acquire(folder.Path());
    EXPECT_EQ(afterDeath.GetStatus(), Status::Held) << afterDeath.Problem();
    EXPECT_EQ(Contents(file), PidLine(getpid()));
}

// Holders that let go unlink the file while others are opening it: a process that locks
// the unlinked file must notice and try again, or two would hold the folder at once. Each
// holder marks its turn with a file only one process can create.
TEST(DataFolderLockTest, ProcessesFightingOverTheFolderNeverHoldItTogether) {
    constexpr int kProcesses = 4;
    constexpr int kRounds = 600;
    ScratchFolder folder;
    const std::filesystem::path turn = folder.Path() / "turn";
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int round = 0; round < kRounds; ++round) {
                DataFolderLock lock = DataFolderLock::Acquire(folder.Path());
                if (lock.GetStatus() == Status::Failed)
                    _exit(3);
                if (!lock.IsHeld())
                    continue;
                const int fd = open(turn.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                if (fd < 0)
                    _exit(1); // someone else holds the folder as well
                close(fd);
                usleep(50);
                unlink(turn.c_str());
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "exit " << WEXITSTATUS(status) << " (1: two holders at once, 3: the lock failed)";
    }
}

TEST(DataFolderLockTest, AFolderThatCannotBeMadeFailsWithTheReason) {
    ScratchFolder folder;
    std::ofstream(folder.Path() / "plain-file") << "x";
    const std::filesystem::path data = folder.Path() / "plain-file" / "data";
    const DataFolderLock lock = DataFolderLock::Acquire(data);
    EXPECT_EQ(lock.GetStatus(), Status::Failed);
    EXPECT_NE(lock.Problem().find(DataFolderLock::kFileName), std::string::npos) << lock.Problem();
    EXPECT_NE(engine::DescribeLockHolder(lock, data).find("cannot lock"), std::string::npos);
    EXPECT_EQ(DataFolderLock::Acquire({}).GetStatus(), Status::Failed);
}

} // namespace
