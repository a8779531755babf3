// The preference store's save: N changed keys flushed to a real file in one transaction,
// with the write-ahead log synced at commit. Measured in wall time, since most of a save
// is waiting for the disk.
//
// Target: BM_PrefsSave/500 under 10 ms on the machine's own disk.

#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

void BM_PrefsSave(benchmark::State& state) {
    // A temporary folder on the local disk, not a memory file system, so syncs are real.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lanefire-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back("profile.car" + std::to_string(i % 40) + ".stat" + std::to_string(i));
    {
        engine::PreferenceStore store = engine::PreferenceStore::Open(folder);
        // A store that already holds these keys: a save updates rows, as the game's do.
        for (const std::string& key : keys)
            store.SetInt(key, 0);
        store.SetString("profile.name", "Ace");
        if (!store.Save()) {
            state.SkipWithError(store.LastError().c_str());
            return;
        }
        std::int32_t round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++round;
            for (int i = 0; i < count; ++i)
                store.SetInt(keys[static_cast<std::size_t>(i)], round * count + i);
            state.ResumeTiming();
            if (!store.Save()) {
                state.SkipWithError(store.LastError().c_str());
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_PrefsSave)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
