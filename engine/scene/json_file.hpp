#pragma once
// Inside engine/scene only: reading a file's text and parsing it, with the one error line
// each failure gives.

#include "engine/scene/json_document.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::detail {

/// The whole file; nullopt, with an error line naming `file`, when it cannot be read. With
/// `error` the line is put there instead of the log.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file,
                                        std::string* error = nullptr);
/// Parses `text`; false, with an error line naming `name` and the line and column, when it
/// is not JSON. With `error` the line is put there instead of the log.
bool ParseJson(std::string_view text, std::string_view name, JsonDocument& out,
               std::string* error = nullptr);
/// Logs `{name} at "{pointer}": {message}`, or puts it in `error` when given.
void FileError(std::string_view name, std::string_view pointer, std::string_view message,
               std::string* error = nullptr);
/// The value at `pointer` of `root`, or null (logged against `name` when `log`).
const JsonNode* JsonAt(const JsonNode& root, std::string_view pointer, std::string_view name,
                       bool log);

} // namespace engine::detail
