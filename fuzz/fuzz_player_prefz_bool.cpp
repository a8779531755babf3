// Fuzz entry point for the boolean array decoder of the typed preference values: damaged
// text reads as an empty array with an error line; text that reads cleanly gives at most
// 4,096 elements, and writing them stores text that reads back to the same array.
// Nothing may crash, hang or leak.
//
// Built with libFuzzer under clang, and with corpus_main.cpp in every build, where ctest
// runs it over fuzz/corpus/player_prefz_bool.

#include "fuzz/player_prefz_fuzz.hpp"
#include "engine/prefs/preference_store.hpp"
#include "game/data/player_prefz.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using game::PlayerPrefz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = fuzz::DecodeChecked(PlayerPrefz::DecodeBoolArray, text);
    if (!decoded)
        return 0;
    const auto& values = *decoded;
    using fuzz::Check;
    Check(values.size() <= static_cast<std::size_t>(PlayerPrefz::kMaxBoolArrayCount),
          "no more elements than the limit");
    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
    PlayerPrefz::SetStore(&store);
    Check(PlayerPrefz::SetBoolArray("k", values), "a decoded array can be written");
    const std::string again = store.GetString("k");
    PlayerPrefz::SetStore(nullptr);
    Check(again.size() == (5 + (values.size() + 7) / 8 + 2) / 3 * 4, "the written size");
    const auto reread = fuzz::DecodeChecked(PlayerPrefz::DecodeBoolArray, again);
    Check(reread && *reread == values, "written text reads back without error");
    return 0;
}
