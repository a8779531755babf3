#pragma once
// Preference archives: every value of a store as one JSON file, for backing up progress,
// moving it to another machine and reading a broken save by eye.
//
//   {"format": "lanefire-prefs", "version": 1,
//    "values": {"coins": {"int": 250}, "volume": {"float": 0.8},
//               "name": {"string": "Ace"}, "far": {"float": "inf"}}}
//
// A float is written with the fewest digits that read back as the same float; the
// infinities, which JSON numbers cannot hold, as the strings "inf" and "-inf".

#include "engine/prefs/preference_store.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// One key and its value, as an archive lists them.
using PreferenceEntry = std::pair<std::string, PreferenceValue>;

/// The archive text of every value of `store`, keys sorted.
std::string ExportPreferences(const PreferenceStore& store);

/// Reads and checks a whole archive: its format and version, and every entry's key,
/// kind and range, under the same rules as the store's setters. The entries in key
/// order, or nullopt with `error` naming the first fault and where it is (a JSON
/// pointer).
std::optional<std::vector<PreferenceEntry>> ParsePreferenceArchive(std::string_view text,
                                                                   std::string& error);

/// Replaces every value of `store` by the archive's and saves them in one transaction.
/// A refused archive changes nothing. False with `error` when the archive is refused or
/// the save fails (then the file is unchanged and the archive's values are pending in
/// memory).
bool ImportPreferences(PreferenceStore& store, std::string_view text, std::string& error);

} // namespace engine
