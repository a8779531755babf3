#pragma once
// For tests of what survives a killed process: a child does some work and reports its
// progress through a pipe, and is killed with SIGKILL after a while, as a phone kills a
// game in the background.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace lanefire::test {

/// Forks a child that runs `work(reportFd)` (ended with _exit when it returns), kills it
/// after `delay` (counted from its first report with `afterFirstReport`, so that however
/// slowly a loaded machine starts it, the kill lands in the middle of its work), and
/// returns every value of type T it wrote to `reportFd` before it died, in order. A value
/// is reported only once whatever it stands for is done.
template <class T>
std::vector<T> ReportsOfKilledChild(const std::function<void(int reportFd)>& work,
                                    std::chrono::milliseconds delay,
                                    bool afterFirstReport = false) {
    std::vector<T> reports;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return reports;
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "no fork";
        return reports;
    }
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    T value{};
    if (afterFirstReport) {
        if (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            reports.push_back(value);
    }
    std::this_thread::sleep_for(delay);
    EXPECT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // Everything the child wrote before it died is still in the pipe.
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
        reports.push_back(value);
    close(fds[0]);
    return reports;
}

} // namespace lanefire::test
