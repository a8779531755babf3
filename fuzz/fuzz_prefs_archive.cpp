// Fuzz entry point for preference archives (`lanefire prefs import`): any text is either
// refused with a reason or imported whole, and what was imported exports to an archive
// that reads back to the very same entries. Nothing may crash, hang or leak.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer under clang, and with corpus_main.cpp
// in every build, where ctest runs it over fuzz/corpus/prefs_archive.

#include "engine/core/log.hpp"
#include "engine/prefs/preference_archive.hpp"
#include "engine/prefs/preference_store.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_prefs_archive: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet; // refused values log; the fuzzer needs no console noise
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto entries = engine::ParsePreferenceArchive(text, error);
    Check(entries.has_value() || !error.empty(), "a refused archive says why");
    if (!entries)
        return 0;

    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
    Check(engine::ImportPreferences(store, text, error), "an accepted archive imports");
    Check(store.Keys().size() == entries->size(), "every entry lands, once");
    for (const auto& [key, value] : *entries)
        Check(store.Get(key) == value, "an imported value reads back as parsed");

    const std::string again = engine::ExportPreferences(store);
    const auto reread = engine::ParsePreferenceArchive(again, error);
    Check(reread.has_value(), "an export is a valid archive");
    Check(*reread == *entries, "export then parse gives the same entries");
    return 0;
}
