// Fuzz entry point for the string array decoder of the typed preference values: damaged
// text reads as an empty array with an error line; text that reads cleanly starts with
// exactly what writing the same strings stores (what follows the last string is ignored).
// Nothing may crash, hang or leak.
//
// Built with libFuzzer under clang, and with corpus_main.cpp in every build, where ctest
// runs it over fuzz/corpus/player_prefz_string.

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
    const auto decoded = fuzz::DecodeChecked(PlayerPrefz::DecodeStringArray, text);
    if (!decoded)
        return 0;
    const auto& values = *decoded;
    using fuzz::Check;
    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
    PlayerPrefz::SetStore(&store);
    Check(PlayerPrefz::SetStringArray("k", values), "decoded strings can be written");
    const std::string again = store.GetString("k");
    PlayerPrefz::SetStore(nullptr);
    Check(text.substr(0, again.size()) == again, "the stored text begins with the written one");
    const auto reread = fuzz::DecodeChecked(PlayerPrefz::DecodeStringArray, again);
    Check(reread && *reread == values, "written text reads back without error");
    return 0;
}
