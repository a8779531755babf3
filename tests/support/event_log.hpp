#pragma once
// A shared list of "who did what" lines that test behaviours append to, so a test can
// compare the order of life-cycle hooks and messages with one expectation.

#include <string>
#include <vector>

namespace lanefire::test {

/// Ordered record of events, e.g. {"A.create", "A.enable", "B.create", ...}.
struct EventLog {
    std::vector<std::string> events;
    void Add(const std::string& who, const std::string& what) {
        events.push_back(who + "." + what);
    }
    void Clear() { events.clear(); }
    /// Events that start with `who + "."`, in order.
    std::vector<std::string> Of(const std::string& who) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(who + ".", 0) == 0)
                out.push_back(e);
        return out;
    }
};

} // namespace lanefire::test
