#pragma once
// One writer per data folder: the game holds this lock while it runs, and the tools that
// write the store (the prefs command) take it too, so a change made beside a running game
// is refused instead of being overwritten when the game saves on its way out.
//
// The lock is an flock(2) on `lanefire.lock` in the data folder, so the kernel releases it
// whenever the process ends, killed or not: a lock file left behind by a dead process is
// not a lock. The holder writes its process id into the file for the refusal's message.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// An exclusive hold on a data folder, released when it goes (or on Release).
class DataFolderLock {
public:
    /// The lock file's name inside the data folder.
    static constexpr const char* kFileName = "lanefire.lock";

    /// How an attempt ended.
    enum class Status {
        /// This object holds the folder.
        Held,
        /// Someone else holds it: `Holder()` says who, when they wrote it down.
        Busy,
        /// The lock file could not be made or locked: `Problem()` says why.
        Failed,
    };

    /// Tries once, without waiting. The folder is created when missing.
    static DataFolderLock Acquire(const std::filesystem::path& folder);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    Status GetStatus() const { return status_; }
    bool IsHeld() const { return status_ == Status::Held; }
    /// The process id the holder wrote (Busy only; nullopt when it has not written one
    /// yet or the file holds something else).
    std::optional<long> Holder() const { return holder_; }
    /// Why the lock could not be taken (Failed only).
    const std::string& Problem() const { return problem_; }
    /// The lock file.
    const std::filesystem::path& File() const { return file_; }

    /// Gives the folder up now (the file goes with it). Nothing happens when not held.
    void Release();

private:
    DataFolderLock() = default;

    int fd_ = -1;
    Status status_ = Status::Failed;
    std::optional<long> holder_;
    std::string problem_;
    std::filesystem::path file_;
};

/// One line that says who holds `lock` (Busy) or why it failed (Failed), for messages such
/// as "the game (process 4242) is using /home/ann/.local/share/Lanefire".
std::string DescribeLockHolder(const DataFolderLock& lock, const std::filesystem::path& folder);

} // namespace engine
