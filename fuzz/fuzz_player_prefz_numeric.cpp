// Fuzz entry point for the numeric array decoder of the typed preference values: the first
// byte picks the element kind, the rest is the stored text. Damaged text reads as an empty
// array with an error line; text that reads cleanly is exactly what writing the same
// array stores (one array has one text). Nothing may crash, hang or leak.
//
// Built with libFuzzer under clang, and with corpus_main.cpp in every build, where ctest
// runs it over fuzz/corpus/player_prefz_numeric.

#include "fuzz/player_prefz_fuzz.hpp"
#include "engine/prefs/preference_store.hpp"
#include "game/data/player_prefz.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

template <class Decode, class Encode>
void RoundTrip(std::string_view text, Decode decode, Encode encode) {
    using game::PlayerPrefz;
    using fuzz::Check;
    const auto decoded = fuzz::DecodeChecked(decode, text);
    if (!decoded)
        return;
    const auto& values = *decoded;
    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
    PlayerPrefz::SetStore(&store);
    Check(encode("k", values), "a decoded array can be written");
    Check(store.GetString("k") == text, "writing a decoded array stores the same text");
    PlayerPrefz::SetStore(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using game::PlayerPrefz;
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
    case 0:
        RoundTrip(text, PlayerPrefz::DecodeFloatArray, [](std::string_view k, const auto& v) {
            return PlayerPrefz::SetFloatArray(k, v);
        });
        break;
    case 1:
        RoundTrip(text, PlayerPrefz::DecodeIntArray,
                  [](std::string_view k, const auto& v) { return PlayerPrefz::SetIntArray(k, v); });
        break;
    case 2:
        RoundTrip(text, PlayerPrefz::DecodeVector2Array, [](std::string_view k, const auto& v) {
            return PlayerPrefz::SetVector2Array(k, v);
        });
        break;
    case 3:
        RoundTrip(text, PlayerPrefz::DecodeVector3Array, [](std::string_view k, const auto& v) {
            return PlayerPrefz::SetVector3Array(k, v);
        });
        break;
    case 4:
        RoundTrip(text, PlayerPrefz::DecodeQuaternionArray, [](std::string_view k, const auto& v) {
            return PlayerPrefz::SetQuaternionArray(k, v);
        });
        break;
    default:
        RoundTrip(text, PlayerPrefz::DecodeColorArray, [](std::string_view k, const auto& v) {
            return PlayerPrefz::SetColorArray(k, v);
        });
        break;
    }
    return 0;
}
