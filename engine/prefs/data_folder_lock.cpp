#include "engine/prefs/data_folder_lock.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine {

namespace {

// The id the holder wrote: digits, then a newline. Anything else (an empty file from a
// holder that has not written yet, stray bytes) reads as unknown.
std::optional<long> ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t size = pread(fd, text, sizeof text - 1, 0);
    if (size <= 0)
        return std::nullopt;
    const std::string_view line(text, static_cast<std::size_t>(size));
    long pid = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), pid);
    if (ec != std::errc() || pid <= 0 || end == line.data() || *end != '\n')
        return std::nullopt;
    return pid;
}

bool SameFile(int fd, const std::filesystem::path& file) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(file.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

DataFolderLock DataFolderLock::Acquire(const std::filesystem::path& folder) {
    DataFolderLock lock;
    if (folder.empty()) {
        lock.problem_ = "no data folder";
        return lock;
    }
    lock.file_ = folder / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A holder that lets go unlinks the file while it still holds it, so the file this
    // attempt locked may no longer be the one under the name: then it tries again on the
    // new one. Two rounds suffice unless the folder is being fought over.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = open(lock.file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            lock.problem_ =
                fmt::format("cannot open {}: {}", lock.file_.string(), std::strerror(errno));
            return lock;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                lock.status_ = Status::Busy;
                lock.holder_ = ReadHolder(fd);
            } else {
                lock.problem_ =
                    fmt::format("cannot lock {}: {}", lock.file_.string(), std::strerror(error));
            }
            close(fd);
            return lock;
        }
        if (!SameFile(fd, lock.file_)) {
            close(fd);
            continue;
        }
        const std::string pid = fmt::format("{}\n", static_cast<long>(getpid()));
        if (ftruncate(fd, 0) != 0 ||
            pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            // Held all the same: only the message of whoever is refused loses the id.
            (void)!ftruncate(fd, 0);
        }
        lock.fd_ = fd;
        lock.status_ = Status::Held;
        return lock;
    }
    lock.problem_ = fmt::format("{} keeps being replaced by other processes", lock.file_.string());
    return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , status_(std::exchange(other.status_, Status::Failed))
    , holder_(std::move(other.holder_))
    , problem_(std::move(other.problem_))
    , file_(std::move(other.file_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        status_ = std::exchange(other.status_, Status::Failed);
        holder_ = std::move(other.holder_);
        problem_ = std::move(other.problem_);
        file_ = std::move(other.file_);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (fd_ < 0)
        return;
    // Unlinked while still locked: nobody can lock this file and think it current.
    unlink(file_.c_str());
    close(fd_);
    fd_ = -1;
    status_ = Status::Failed;
    problem_ = "the lock was given up";
}

std::string DescribeLockHolder(const DataFolderLock& lock, const std::filesystem::path& folder) {
    switch (lock.GetStatus()) {
    case DataFolderLock::Status::Held:
        return fmt::format("this process holds {}", folder.string());
    case DataFolderLock::Status::Busy:
        if (lock.Holder())
            return fmt::format("lanefire (process {}) is using the data folder {}", *lock.Holder(),
                               folder.string());
        return fmt::format("another lanefire is using the data folder {}", folder.string());
    case DataFolderLock::Status::Failed:
        break;
    }
    return fmt::format("cannot lock the data folder: {}", lock.Problem());
}

} // namespace engine
