// Typed values and arrays in the preference store: the stored bytes (a save format that
// must never drift), reading them back, and what damaged values read as.

#include "game/data/player_prefz.hpp"

#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::PlayerPrefz;

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

class PlayerPrefzTest : public lanefire::test::EngineTest {
protected:
    // The bytes under a Base64-stored key, as hexadecimal.
    std::string StoredHex(const std::string& key) {
        const auto bytes = game::DecodeBase64(prefs.GetString(key));
        return bytes ? Hex(*bytes) : "(not Base64)";
    }
};

TEST(Base64Test, StandardVectorsBothWays) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // Bytes that need the two last alphabet characters.
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [plain, text] : cases) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(game::EncodeBase64(bytes), text) << plain;
        const auto decoded = game::DecodeBase64(text);
        ASSERT_TRUE(decoded.has_value()) << text;
        EXPECT_EQ(*decoded, bytes) << text;
    }
}

TEST(Base64Test, RefusesTextThatIsNotStrictBase64) {
    const char* cases[] = {
        "A",        // length not a multiple of 4
        "AAA",      //
        "A@AA",     // outside the alphabet
        "AA AA==",  // whitespace
        "AA==AAAA", // padding before the end
        "A===",     // three padding characters
        "====",     //
        "AB==",     // unused bits set
        "AAB=",     //
        "Zm9v\n",   // a line break
        "Zm-_",     // the URL-safe alphabet
    };
    for (const char* text : cases)
        EXPECT_FALSE(game::DecodeBase64(text).has_value()) << text;
}

// Each writer's stored bytes, including the worked examples of the save format.
TEST_F(PlayerPrefzTest, WritersStoreTheseBytes) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
        const char* bytes;
    };
    const Case cases[] = {
        {"bool array true, false, true",
         [](const std::string& k) {
             return PlayerPrefz::SetBoolArray(k, {true, false, true});
         },
         "02 03 00 00 00 05"},
        {"int array 1, -1",
         [](const std::string& k) {
             const std::int32_t v[] = {1, -1};
             return PlayerPrefz::SetIntArray(k, v);
         },
         "01 01 00 00 00 FF FF FF FF"},
        {"float array 1.0, -2.5",
         [](const std::string& k) {
             const float v[] = {1.0f, -2.5f};
             return PlayerPrefz::SetFloatArray(k, v);
         },
         "00 00 00 80 3F 00 00 20 C0"},
        {"empty float array",
         [](const std::string& k) { return PlayerPrefz::SetFloatArray(k, {}); }, "00"},
        {"empty int array", [](const std::string& k) { return PlayerPrefz::SetIntArray(k, {}); },
         "01"},
        {"empty bool array", [](const std::string& k) { return PlayerPrefz::SetBoolArray(k, {}); },
         "02 00 00 00 00"},
        {"eight bools take one byte",
         [](const std::string& k) {
             return PlayerPrefz::SetBoolArray(k, std::vector<bool>(8, true));
         },
         "02 08 00 00 00 FF"},
        {"nine bools take two",
         [](const std::string& k) {
             std::vector<bool> v(9, false);
             v[8] = true;
             v[1] = true;
             return PlayerPrefz::SetBoolArray(k, v);
         },
         "02 09 00 00 00 02 01"},
        {"int extremes",
         [](const std::string& k) {
             const std::int32_t v[] = {std::numeric_limits<std::int32_t>::min(), 0x12345678};
             return PlayerPrefz::SetIntArray(k, v);
         },
         "01 00 00 00 80 78 56 34 12"},
        {"a single vector is a float array",
         [](const std::string& k) {
             return PlayerPrefz::SetVector2(k, {1.0f, -2.5f});
         },
         "00 00 00 80 3F 00 00 20 C0"},
        {"a quaternion is four floats x, y, z, w",
         [](const std::string& k) {
             return PlayerPrefz::SetQuaternion(k, engine::Quaternion{0, 0, 1.0f, -2.5f});
         },
         "00 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 20 C0"},
        {"a colour is four floats r, g, b, a",
         [](const std::string& k) {
             return PlayerPrefz::SetColor(k, {1.0f, 0, 0, -2.5f});
         },
         "00 00 00 80 3F 00 00 00 00 00 00 00 00 00 00 20 C0"},
        {"vector2 array",
         [](const std::string& k) {
             const engine::Vector2 v[] = {{1.0f, -2.5f}};
             return PlayerPrefz::SetVector2Array(k, v);
         },
         "04 00 00 80 3F 00 00 20 C0"},
        {"vector3 array",
         [](const std::string& k) {
             const engine::Vector3 v[] = {{1.0f, 0, -2.5f}};
             return PlayerPrefz::SetVector3Array(k, v);
         },
         "05 00 00 80 3F 00 00 00 00 00 00 20 C0"},
        {"quaternion array",
         [](const std::string& k) {
             const engine::Quaternion v[] = {{0, 0, 0, 1.0f}};
             return PlayerPrefz::SetQuaternionArray(k, v);
         },
         "06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F"},
        {"colour array",
         [](const std::string& k) {
             const engine::Color v[] = {{-2.5f, 0, 0, 1.0f}};
             return PlayerPrefz::SetColorArray(k, v);
         },
         "07 00 00 20 C0 00 00 00 00 00 00 00 00 00 00 80 3F"},
    };
    for (const Case& c : cases) {
        const std::string key = std::string("k ") + c.name;
        EXPECT_TRUE(c.write(key)) << c.name;
        EXPECT_EQ(StoredHex(key), c.bytes) << c.name;
    }
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, WorkedExamplesAreStoredAsThisText) {
    const std::int32_t ints[] = {1, -1};
    const float floats[] = {1.0f, -2.5f};
    const std::string strings[] = {"ab", "", "xyz"};
    ASSERT_TRUE(PlayerPrefz::SetBoolArray("b", {true, false, true}));
    ASSERT_TRUE(PlayerPrefz::SetIntArray("i", ints));
    ASSERT_TRUE(PlayerPrefz::SetFloatArray("f", floats));
    ASSERT_TRUE(PlayerPrefz::SetStringArray("s", strings));
    EXPECT_EQ(prefs.GetString("b"), "AgMAAAAF");
    EXPECT_EQ(prefs.GetString("i"), "AQEAAAD/////");
    EXPECT_EQ(prefs.GetString("f"), "AAAAgD8AACDA");
    EXPECT_EQ(prefs.GetString("s"), "AwIAAw==|abxyz");
    EXPECT_EQ(PlayerPrefz::GetStringArray("s"), (std::vector<std::string>{"ab", "", "xyz"}));
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, StringLengthsCountUtf16CodeUnits) {
    // "é" is two UTF-8 bytes and one code unit; the emoji is four bytes and two units.
    const std::string strings[] = {"a|b", "\xC3\xA9", "\xF0\x9F\x98\x80", ""};
    ASSERT_TRUE(PlayerPrefz::SetStringArray("s", strings));
    const std::string stored = prefs.GetString("s");
    const auto bar = stored.find('|');
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(Hex(*game::DecodeBase64(stored.substr(0, bar))), "03 03 01 02 00");
    EXPECT_EQ(stored.substr(bar), "|a|b\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(PlayerPrefz::GetStringArray("s"),
              (std::vector<std::string>(std::begin(strings), std::end(strings))));
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, StringsUpTo255CodeUnitsAreTaken) {
    struct Case {
        const char* name;
        std::string text;
        bool taken;
    };
    std::string emoji;
    for (int i = 0; i < 128; ++i)
        emoji += "\xF0\x9F\x98\x80";
    std::string accents;
    for (int i = 0; i < 255; ++i)
        accents += "\xC3\xA9";
    const Case cases[] = {
        {"255 ASCII", std::string(255, 'x'), true},
        {"256 ASCII", std::string(256, 'x'), false},
        {"255 accents are 510 bytes", accents, true},
        {"128 emoji are 256 units", emoji, false},
    };
    for (const Case& c : cases) {
        const std::string key = std::string("s ") + c.name;
        log.Clear();
        const std::string entries[] = {"first", c.text};
        EXPECT_EQ(PlayerPrefz::SetStringArray(key, entries), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(PlayerPrefz::GetStringArray(key), (std::vector<std::string>{"first", c.text}))
                << c.name;
            ExpectNoErrors();
        } else {
            EXPECT_FALSE(prefs.HasKey(key)) << c.name;
            EXPECT_EQ(log.Errors(),
                      std::vector<std::string>{
                          "Strings cannot be longer than 255 characters when setting " + key})
                << c.name;
        }
    }
}

TEST_F(PlayerPrefzTest, ARefusedStringArrayLeavesTheStoredValue) {
    const std::string before[] = {"kept"};
    ASSERT_TRUE(PlayerPrefz::SetStringArray("s", before));
    const std::optional<std::string> withNull[] = {"a", std::nullopt, "b"};
    EXPECT_FALSE(PlayerPrefz::SetStringArray("s", withNull));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Can't save null entries in the string array when setting s"});
    EXPECT_EQ(PlayerPrefz::GetStringArray("s"), std::vector<std::string>{"kept"});
}

TEST_F(PlayerPrefzTest, ArraysReadBackAsWritten) {
    const std::vector<std::int32_t> ints = {0, 7, -7, std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min()};
    const std::vector<float> floats = {0.0f, -0.0f, 3.25f, -1e30f,
                                       std::numeric_limits<float>::denorm_min()};
    const std::vector<engine::Vector2> v2 = {{1, 2}, {-3, 4.5f}};
    const std::vector<engine::Vector3> v3 = {{1, 2, 3}};
    const std::vector<engine::Quaternion> q = {{0.5f, -0.5f, 0.5f, -0.5f}, {0, 0, 0, 1}};
    const std::vector<engine::Color> c = {{0.1f, 0.2f, 0.3f, 0.4f}};
    std::vector<bool> bools(17, false);
    bools[0] = bools[7] = bools[8] = bools[16] = true;
    ASSERT_TRUE(PlayerPrefz::SetIntArray("i", ints));
    ASSERT_TRUE(PlayerPrefz::SetFloatArray("f", floats));
    ASSERT_TRUE(PlayerPrefz::SetVector2Array("v2", v2));
    ASSERT_TRUE(PlayerPrefz::SetVector3Array("v3", v3));
    ASSERT_TRUE(PlayerPrefz::SetQuaternionArray("q", q));
    ASSERT_TRUE(PlayerPrefz::SetColorArray("c", c));
    ASSERT_TRUE(PlayerPrefz::SetBoolArray("b", bools));
    EXPECT_EQ(PlayerPrefz::GetIntArray("i"), ints);
    const auto f = PlayerPrefz::GetFloatArray("f");
    ASSERT_EQ(f.size(), floats.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        EXPECT_EQ(std::signbit(f[i]), std::signbit(floats[i])) << i;
    EXPECT_EQ(f, floats);
    const auto r2 = PlayerPrefz::GetVector2Array("v2");
    ASSERT_EQ(r2.size(), 2u);
    EXPECT_TRUE(r2[1].x == -3 && r2[1].y == 4.5f);
    const auto r3 = PlayerPrefz::GetVector3Array("v3");
    ASSERT_EQ(r3.size(), 1u);
    EXPECT_TRUE(r3[0].x == 1 && r3[0].y == 2 && r3[0].z == 3);
    const auto rq = PlayerPrefz::GetQuaternionArray("q");
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_TRUE(rq[0].x == 0.5f && rq[0].y == -0.5f && rq[0].z == 0.5f && rq[0].w == -0.5f);
    const auto rc = PlayerPrefz::GetColorArray("c");
    ASSERT_EQ(rc.size(), 1u);
    EXPECT_TRUE(rc[0].r == 0.1f && rc[0].g == 0.2f && rc[0].b == 0.3f && rc[0].a == 0.4f);
    EXPECT_EQ(PlayerPrefz::GetBoolArray("b"), bools);
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, LongsKeepEvery64BitValue) {
    struct Case {
        std::int64_t value;
        std::int32_t low;
        std::int32_t high;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 0},
        {-1, -1, -1},
        {std::int64_t{1} << 31, std::numeric_limits<std::int32_t>::min(), 0},
        {(std::int64_t{1} << 32) + 5, 5, 1},
        {-(std::int64_t{1} << 32), 0, -1},
        {std::numeric_limits<std::int64_t>::max(), -1, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<std::int64_t>::min(), 0, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        std::int32_t low = 99;
        std::int32_t high = 99;
        PlayerPrefz::SplitLong(c.value, low, high);
        EXPECT_EQ(low, c.low) << c.value;
        EXPECT_EQ(high, c.high) << c.value;
        PlayerPrefz::SetLong("L", c.value);
        EXPECT_EQ(prefs.GetInt("L_lowBits", 99), c.low) << c.value;
        EXPECT_EQ(prefs.GetInt("L_highBits", 99), c.high) << c.value;
        EXPECT_EQ(PlayerPrefz::GetLong("L"), c.value) << c.value;
    }
}

TEST_F(PlayerPrefzTest, MissingLongHalvesFallBackHalfByHalf) {
    const std::int64_t fallback = (std::int64_t{7} << 32) | 0x80000001u;
    EXPECT_EQ(PlayerPrefz::GetLong("none"), 0);
    EXPECT_EQ(PlayerPrefz::GetLong("none", fallback), fallback);
    prefs.SetInt("half_highBits", 2);
    EXPECT_EQ(PlayerPrefz::GetLong("half", fallback), (std::int64_t{2} << 32) | 0x80000001u);
    EXPECT_EQ(PlayerPrefz::GetLong("half"), std::int64_t{2} << 32);
}

TEST_F(PlayerPrefzTest, BoolsAreOneOnly) {
    ASSERT_TRUE(PlayerPrefz::SetBool("t", true));
    ASSERT_TRUE(PlayerPrefz::SetBool("f", false));
    prefs.SetInt("two", 2);
    EXPECT_EQ(prefs.GetInt("t"), 1);
    EXPECT_EQ(prefs.GetInt("f", 5), 0);
    EXPECT_TRUE(PlayerPrefz::GetBool("t"));
    EXPECT_FALSE(PlayerPrefz::GetBool("f", true));
    EXPECT_FALSE(PlayerPrefz::GetBool("two"));
    EXPECT_FALSE(PlayerPrefz::GetBool("two", true));
    EXPECT_FALSE(PlayerPrefz::GetBool("missing"));
    EXPECT_TRUE(PlayerPrefz::GetBool("missing", true));
}

TEST_F(PlayerPrefzTest, SingleValuesFallBackWhenTooFewFloatsAreStored) {
    EXPECT_EQ(PlayerPrefz::GetColor("missing"), (engine::Color{0, 0, 0, 0}));
    const engine::Quaternion q = PlayerPrefz::GetQuaternion("missing");
    EXPECT_TRUE(q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1);
    const engine::Vector2 v2 = PlayerPrefz::GetVector2("missing", {4, 5});
    EXPECT_TRUE(v2.x == 4 && v2.y == 5);

    // Two floats stored: enough for a Vector2, too few for the rest, even with a default
    // (the key exists).
    ASSERT_TRUE(PlayerPrefz::SetVector2("two", {1, 2}));
    const engine::Vector2 r2 = PlayerPrefz::GetVector2("two", {4, 5});
    EXPECT_TRUE(r2.x == 1 && r2.y == 2);
    const engine::Vector3 r3 = PlayerPrefz::GetVector3("two", {4, 5, 6});
    EXPECT_TRUE(r3.x == 0 && r3.y == 0 && r3.z == 0);
    const engine::Quaternion rq = PlayerPrefz::GetQuaternion("two");
    EXPECT_TRUE(rq.x == 0 && rq.y == 0 && rq.z == 0 && rq.w == 1);
    EXPECT_EQ(PlayerPrefz::GetColor("two", {1, 1, 1, 1}), (engine::Color{0, 0, 0, 0}));

    ASSERT_TRUE(PlayerPrefz::SetColor("c", {0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(PlayerPrefz::GetColor("c"), (engine::Color{0.25f, 0.5f, 0.75f, 1}));
    ASSERT_TRUE(PlayerPrefz::SetVector3("v3", {1, 2, 3}));
    const engine::Vector3 v3 = PlayerPrefz::GetVector3("v3");
    EXPECT_TRUE(v3.x == 1 && v3.y == 2 && v3.z == 3);
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, DefaultsOnlyForMissingKeys) {
    EXPECT_EQ(PlayerPrefz::GetIntArray("missing", 7, 3), (std::vector<std::int32_t>{7, 7, 7}));
    EXPECT_EQ(PlayerPrefz::GetBoolArray("missing", true, 2), (std::vector<bool>{true, true}));
    EXPECT_EQ(PlayerPrefz::GetStringArray("missing", "x", 2), (std::vector<std::string>{"x", "x"}));
    EXPECT_TRUE(PlayerPrefz::GetFloatArray("missing", 1.0f, -3).empty());
    EXPECT_TRUE(PlayerPrefz::GetIntArray("missing").empty());
    ExpectNoErrors();

    prefs.SetString("bad", "not base64!");
    EXPECT_TRUE(PlayerPrefz::GetIntArray("bad", 7, 3).empty());
    EXPECT_TRUE(PlayerPrefz::GetBoolArray("bad", true, 3).empty());
    EXPECT_TRUE(PlayerPrefz::GetStringArray("bad", "x", 3).empty());
    EXPECT_TRUE(PlayerPrefz::GetColorArray("bad", {}, 3).empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Corrupt preference file for bad"), 4u);
}

TEST_F(PlayerPrefzTest, AWriteTheStoreRefusesReturnsFalse) {
    // The store refuses an empty key.
    const std::int32_t ints[] = {1};
    const std::string strings[] = {"a"};
    EXPECT_FALSE(PlayerPrefz::SetIntArray("", ints));
    EXPECT_FALSE(PlayerPrefz::SetBoolArray("", {true}));
    EXPECT_FALSE(PlayerPrefz::SetStringArray("", strings));
    EXPECT_FALSE(PlayerPrefz::SetBool("", true));
    EXPECT_FALSE(PlayerPrefz::SetColor("", {}));
}

// Every damaged value: the error line and the empty result.
TEST_F(PlayerPrefzTest, DamagedValuesReadEmptyWithOneErrorLine) {
    enum Reader { Ints, Floats, Vector2s, Bools, Strings };
    struct Case {
        const char* name;
        Reader reader;
        std::string stored;
        std::string error;
    };
    const std::string corrupt = "Corrupt preference file for k";
    const Case cases[] = {
        {"numeric length not a whole element", Floats, "AAAAgD8A", corrupt},
        {"numeric empty buffer", Ints, "", corrupt},
        {"numeric elements cut short for vectors", Vector2s, "AAAAgD8=", corrupt},
        {"numeric wrong type byte", Ints, "AAAAgD8AACDA", "k is not a Int32 array"},
        {"float read as vector2 array", Vector2s, "AAAAgD8AACDA", "k is not a Vector2 array"},
        {"numeric not Base64", Ints, "AQEAAAD////", corrupt},
        {"numeric bad character", Floats, "AAAA*D8A", corrupt},
        {"bool fewer than five bytes", Bools, "AgMAAA==", corrupt},
        {"bool empty", Bools, "", corrupt},
        {"bool wrong type byte", Bools, "AQEAAAD/////", "k is not a boolean array"},
        {"bool not Base64", Bools, "AgMAAAA%", corrupt},
        {"bool negative count", Bools, "Av////8=", corrupt},
        {"bool count above 4096", Bools, "AgEQAAA=", corrupt},
        {"string without separator", Strings, "AwIAAw==abxyz", corrupt},
        {"string separator before index 4", Strings, "AwI|ab", corrupt},
        {"string separator first", Strings, "|abc", corrupt},
        {"string header not Base64", Strings, "AwI*|ab", corrupt},
        {"string header wrong type", Strings, "AgIAAw==|abxyz", "k is not a string array"},
        {"string entry runs past the text", Strings, "AwIAAw==|abxy", corrupt},
        {"string first entry runs past", Strings, "AwU=|abc", corrupt},
        {"string length splits a surrogate pair", Strings, "AwE=|\xF0\x9F\x98\x80", corrupt},
    };
    for (const Case& c : cases) {
        log.Clear();
        prefs.SetString("k", c.stored);
        std::size_t size = 99;
        switch (c.reader) {
        case Ints:
            size = PlayerPrefz::GetIntArray("k").size();
            break;
        case Floats:
            size = PlayerPrefz::GetFloatArray("k").size();
            break;
        case Vector2s:
            size = PlayerPrefz::GetVector2Array("k").size();
            break;
        case Bools:
            size = PlayerPrefz::GetBoolArray("k").size();
            break;
        case Strings:
            size = PlayerPrefz::GetStringArray("k").size();
            break;
        }
        EXPECT_EQ(size, 0u) << c.name;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error}) << c.name;
    }
}

TEST_F(PlayerPrefzTest, BoolArraysHoldExactlyTheirCount) {
    struct Case {
        const char* name;
        std::string stored;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        // Bits past the stored bytes read false; stored bits past the count are dropped.
        {"count beyond the stored bytes",
         "AgoAAAD/",
         {true, true, true, true, true, true, true, true, false, false}},
        {"bits beyond the count", "AgMAAAD/", {true, true, true}},
        {"zero count with extra bytes", "AgAAAAD/", {}},
        {"count without bytes", "AgIAAAA=", {false, false}},
        {"the largest count", "AgAQAAA=", std::vector<bool>(4096, false)},
    };
    for (const Case& c : cases) {
        prefs.SetString("k", c.stored);
        EXPECT_EQ(PlayerPrefz::GetBoolArray("k"), c.expected) << c.name;
    }
    ExpectNoErrors();
}

// The writer refuses what the reader would take as damage, and keeps what was stored.
TEST_F(PlayerPrefzTest, BoolArraysUpToTheReadLimitAreTaken) {
    const std::vector<bool> before = {true, false};
    const struct Case {
        std::size_t size;
        bool taken;
    } cases[] = {{4095, true}, {4096, true}, {4097, false}, {4104, false}, {65536, false}};
    static_assert(PlayerPrefz::kMaxBoolArrayCount == 4096);
    for (const Case& c : cases) {
        const std::string key = "b" + std::to_string(c.size);
        ASSERT_TRUE(PlayerPrefz::SetBoolArray(key, before));
        log.Clear();
        std::vector<bool> bools(c.size);
        for (std::size_t i = 0; i < bools.size(); ++i)
            bools[i] = i % 3 == 0 || i + 1 == bools.size();
        EXPECT_EQ(PlayerPrefz::SetBoolArray(key, bools), c.taken) << c.size;
        if (c.taken) {
            EXPECT_EQ(PlayerPrefz::GetBoolArray(key), bools) << c.size;
            ExpectNoErrors();
        } else {
            EXPECT_EQ(log.Errors(),
                      std::vector<std::string>{"Boolean arrays cannot be longer than 4096 elements "
                                               "when setting " +
                                               key})
                << c.size;
            EXPECT_EQ(PlayerPrefz::GetBoolArray(key), before) << c.size;
        }
    }
}

TEST_F(PlayerPrefzTest, StringArrayIgnoresTextAfterTheLastEntry) {
    prefs.SetString("k", "AwIAAw==|abxyz|more");
    EXPECT_EQ(PlayerPrefz::GetStringArray("k"), (std::vector<std::string>{"ab", "", "xyz"}));
    prefs.SetString("k", "Aw==|");
    EXPECT_TRUE(PlayerPrefz::GetStringArray("k").empty());
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, ShowArrayTypeNamesTheStoredKind) {
    const engine::Vector3 v[] = {{1, 2, 3}};
    ASSERT_TRUE(PlayerPrefz::SetVector3Array("v", v));
    ASSERT_TRUE(PlayerPrefz::SetBoolArray("b", {true}));
    ASSERT_TRUE(PlayerPrefz::SetIntArray("i", {}));
    prefs.SetString("empty", "");
    prefs.SetString("odd", "CQ==");
    PlayerPrefz::ShowArrayType("v");
    PlayerPrefz::ShowArrayType("b");
    PlayerPrefz::ShowArrayType("i");
    PlayerPrefz::ShowArrayType("empty");
    PlayerPrefz::ShowArrayType("missing");
    PlayerPrefz::ShowArrayType("odd");
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"v is a Vector3 array", "b is a Bool array",
                                                     "i is a Int32 array", "odd is a 9 array"}));
    ExpectNoErrors();
}

TEST_F(PlayerPrefzTest, AGivenStoreIsUsedInsteadOfTheEnginesOwn) {
    engine::PreferenceStore other = engine::PreferenceStore::InMemory();
    PlayerPrefz::SetStore(&other);
    const bool written = PlayerPrefz::SetBool("k", true);
    PlayerPrefz::SetStore(nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(other.GetInt("k"), 1);
    EXPECT_FALSE(prefs.HasKey("k"));
    EXPECT_EQ(PlayerPrefz::Store(), &prefs);
}

TEST(PlayerPrefzNoStoreTest, WithoutAStoreReadsAreEmptyAndWritesFail) {
    engine::LogCapture log;
    ASSERT_EQ(engine::Engine::Current(), nullptr);
    ASSERT_EQ(PlayerPrefz::Store(), nullptr);
    EXPECT_FALSE(PlayerPrefz::SetBool("k", true));
    EXPECT_FALSE(PlayerPrefz::SetBoolArray("k", {true}));
    EXPECT_TRUE(PlayerPrefz::GetBool("k", true));
    EXPECT_EQ(PlayerPrefz::GetIntArray("k", 3, 2), (std::vector<std::int32_t>{3, 3}));
    EXPECT_TRUE(PlayerPrefz::GetStringArray("k").empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "No preference store to use for k"), 5u);
}

} // namespace
