#include "app/scene_list.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace app {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Letters to change, add or drop to turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "Stunt 2" before "Stunt 10": runs of digits compare as numbers.
bool CountingOrder(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            const std::size_t startA = i;
            const std::size_t startB = j;
            while (i < a.size() && digit(a[i]))
                ++i;
            while (j < b.size() && digit(b[j]))
                ++j;
            const std::string numberA = a.substr(startA, i - startA);
            const std::string numberB = b.substr(startB, j - startB);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size();
            if (numberA != numberB)
                return numberA < numberB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

} // namespace

int ListScenes(const std::filesystem::path& assets, std::FILE* out, std::FILE* err) {
    // The list is read by the very code the game loads scenes with, so what it prints is
    // what --scene accepts.
    engine::ManualClock clock;
    engine::Engine engine(clock);
    const std::filesystem::path listFile = assets / "scenes" / "scenes.json";
    const engine::SceneManager scenes(engine, listFile);
    std::vector<std::string> names = scenes.SceneNames();
    if (names.empty()) {
        fmt::print(err, "lanefire: no scene is listed in {}\n", listFile.string());
        return 1;
    }
    std::sort(names.begin(), names.end(), CountingOrder);
    std::size_t width = 0;
    for (const std::string& name : names)
        width = std::max(width, name.size());
    std::size_t missing = 0;
    fmt::print(out, "Scenes of {} (--scene NAME starts in one):\n", listFile.string());
    for (const std::string& name : names) {
        const std::filesystem::path file = scenes.SceneFile(name);
        const bool there = std::filesystem::is_regular_file(file);
        missing += there ? 0 : 1;
        fmt::print(out, "  {:<{}}  {}{}{}\n", name, width,
                   file.lexically_relative(listFile.parent_path()).string(),
                   there ? "" : "  (missing)", name == kDefaultScene ? "  (default)" : "");
    }
    fmt::print(out, "{} scenes, {} of them without their file.\n", names.size(), missing);
    return 0;
}

std::string UnknownSceneMessage(std::string_view name, const engine::SceneManager& scenes,
                                const std::filesystem::path& listFile) {
    const std::string wanted = Lower(name);
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const std::string& candidate : scenes.SceneNames()) {
        const std::string lower = Lower(candidate);
        const std::size_t distance = EditDistance(wanted, lower);
        const bool prefix = wanted.size() >= 3 && lower.starts_with(wanted);
        if (distance <= 2 || prefix)
            close.emplace_back(prefix ? 0 : distance, candidate);
    }
    std::sort(close.begin(), close.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : CountingOrder(a.second, b.second);
    });
    std::string message = fmt::format("there is no scene \"{}\" in {}", name, listFile.string());
    if (!close.empty()) {
        message += "; did you mean ";
        const std::size_t shown = std::min<std::size_t>(close.size(), 3);
        for (std::size_t i = 0; i < shown; ++i)
            message += fmt::format("{}\"{}\"",
                                   i == 0           ? ""
                                   : i + 1 == shown ? " or "
                                                    : ", ",
                                   close[i].second);
        message += "?";
    }
    message += fmt::format(" (lanefire --list-scenes shows all {})", scenes.SceneNames().size());
    return message;
}

} // namespace app
