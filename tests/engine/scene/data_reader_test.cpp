// Reading described classes from data: every kind of field a file can hold, one error
// line per bad value with its JSON pointer, and write-then-read giving the same values.

#include "engine/scene/data_reader.hpp"

#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace codec_test {

enum class Mode { Single, TimeTrial, Endless = 7 };

struct Wheel {
    float radius = 0.3f;
    int spokes = 5;
    static void Describe(engine::TypeBuilder& b) {
        b.Field<&Wheel::radius>("radius").Field<&Wheel::spokes>("spokes");
    }
    friend bool operator==(const Wheel&, const Wheel&) = default;
};

class Sticker : public engine::Asset {};
class Sound : public engine::Asset {};

// One field of every kind, each with a default a file must leave alone when it is bad.
struct Everything {
    bool flag = false;
    std::int32_t i32 = 1;
    std::uint32_t u32 = 2;
    std::int64_t i64 = 3;
    std::uint8_t u8 = 4;
    float f = 0.5f;
    double d = 0.25;
    std::string s = "default";
    Mode mode = Mode::Single;
    engine::Vector2 v2{1, 1};
    engine::Vector3 v3{1, 1, 1};
    engine::Vector4 v4{1, 1, 1, 1};
    engine::Quaternion q = engine::Quaternion::Identity();
    engine::Color c = engine::Color::White();
    engine::Rect r{0, 0, 1, 1};
    engine::Bounds b{{0, 0, 0}, {1, 1, 1}};
    engine::LayerMask mask = engine::LayerMask::Of(0);
    std::vector<int> ints{9};
    std::vector<bool> bits;
    std::array<float, 3> arr{1, 2, 3};
    Wheel wheel;
    std::vector<Wheel> wheels;
    engine::AssetRef<Sticker> sticker;

    static void Describe(engine::TypeBuilder& t) {
        t.Field<&Everything::flag>("flag")
            .Field<&Everything::i32>("i32")
            .Field<&Everything::u32>("u32")
            .Field<&Everything::i64>("i64")
            .Field<&Everything::u8>("u8")
            .Field<&Everything::f>("f")
            .Field<&Everything::d>("d")
            .Field<&Everything::s>("s")
            .Field<&Everything::mode>("mode")
            .Field<&Everything::v2>("v2")
            .Field<&Everything::v3>("v3")
            .Field<&Everything::v4>("v4")
            .Field<&Everything::q>("q")
            .Field<&Everything::c>("c")
            .Field<&Everything::r>("r")
            .Field<&Everything::b>("b")
            .Field<&Everything::mask>("mask")
            .Field<&Everything::ints>("ints")
            .Field<&Everything::bits>("bits")
            .Field<&Everything::arr>("arr")
            .Field<&Everything::wheel>("wheel")
            .Field<&Everything::wheels>("wheels")
            .Field<&Everything::sticker>("sticker");
    }
    friend bool operator==(const Everything&, const Everything&) = default;
};

} // namespace codec_test

template <>
struct engine::EnumNames<codec_test::Mode> {
    static constexpr engine::EnumName<codec_test::Mode> kNames[] = {
        {"Single", codec_test::Mode::Single},
        {"TimeTrial", codec_test::Mode::TimeTrial},
        {"Endless", codec_test::Mode::Endless}};
};

namespace {

using codec_test::Everything;
using codec_test::Mode;
using engine::DataTypeOf;

// Hands out stickers by name and counts what it was asked for; "sounds/x" is a Sound.
class FakeAssets final : public engine::AssetResolver {
public:
    std::shared_ptr<engine::Asset> Resolve(engine::TypeKey, std::string_view name) override {
        ++calls;
        if (name == "missing")
            return nullptr;
        std::shared_ptr<engine::Asset> a;
        if (name.starts_with("sounds/"))
            a = std::make_shared<codec_test::Sound>();
        else
            a = std::make_shared<codec_test::Sticker>();
        a->SetName(name);
        return a;
    }
    int calls = 0;
};

class DataReaderTest : public lanefire::test::EngineTest {
protected:
    void SetUp() override { engine.Layers().SetName(8, "Cars"); }

    bool Read(Everything& e, const std::string& text, engine::AssetResolver* assets = nullptr) {
        return engine::ReadObjectFromText(DataTypeOf<Everything>(), &e, text, "test.json", "",
                                          assets);
    }
};

TEST_F(DataReaderTest, EveryKindOfFieldLands) {
    FakeAssets assets;
    Everything e;
    ASSERT_TRUE(Read(e, R"({
        "type": "Everything",
        "flag": true, "i32": -7, "u32": 4000000000, "i64": -9000000000, "u8": 255,
        "f": 2.5, "d": 0.125, "s": "text", "mode": "Endless",
        "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
        "q": [0, 90, 0], "c": "#ff000080", "r": [1, 2, 3, 4],
        "b": {"center": [1, 1, 1], "size": [4, 4, 4]},
        "mask": ["Default", "Cars"], "ints": [1, 2, 3], "bits": [true, false, true],
        "arr": [4, 5, 6], "wheel": {"radius": 0.5},
        "wheels": [{"spokes": 3}, {"radius": 1, "spokes": 6}],
        "sticker": "stickers/flame"
    })",
                     &assets));
    ExpectNoErrors();
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.i32, -7);
    EXPECT_EQ(e.u32, 4000000000u);
    EXPECT_EQ(e.i64, -9000000000);
    EXPECT_EQ(e.u8, 255);
    EXPECT_EQ(e.f, 2.5f);
    EXPECT_EQ(e.d, 0.125);
    EXPECT_EQ(e.s, "text");
    EXPECT_EQ(e.mode, Mode::Endless);
    EXPECT_EQ(e.v2, (engine::Vector2{1, 2}));
    EXPECT_EQ(e.v3, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(e.v4, (engine::Vector4{1, 2, 3, 4}));
    EXPECT_TRUE(ApproxEqual(e.q * engine::Vector3::Forward(), engine::Vector3::Right(), 1e-5f));
    EXPECT_TRUE(ApproxEqual(e.c, engine::Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(e.r, (engine::Rect{1, 2, 3, 4}));
    EXPECT_EQ(e.b.extents, (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(e.mask, engine::LayerMask::Of(0) | engine::LayerMask::Of(8));
    EXPECT_EQ(e.ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e.bits, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(e.arr, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(e.wheel, (codec_test::Wheel{0.5f, 5})); // a record sets only what it names
    ASSERT_EQ(e.wheels.size(), 2u);
    EXPECT_EQ(e.wheels[0], (codec_test::Wheel{0.3f, 3}));
    EXPECT_EQ(e.wheels[1], (codec_test::Wheel{1.0f, 6}));
    ASSERT_NE(e.sticker, nullptr);
    EXPECT_EQ(e.sticker->Name(), "stickers/flame");
}

TEST_F(DataReaderTest, OtherSpellingsOfTheSameValues) {
    struct Case {
        const char* json;
        Everything expected;
    };
    auto with = [](auto set) {
        Everything e;
        set(e);
        return e;
    };
    const Case cases[] = {
        {R"({"i32": 3.0})", with([](Everything& e) { e.i32 = 3; })},
        {R"({"mode": 7})", with([](Everything& e) { e.mode = Mode::Endless; })},
        {R"({"c": [0, 1, 0]})", with([](Everything& e) { e.c = engine::Color::Green(); })},
        {R"({"c": "#00FF00"})", with([](Everything& e) { e.c = engine::Color::Green(); })},
        {R"({"q": [0, 0, 0, 2]})",
         with([](Everything& e) { e.q = engine::Quaternion::Identity(); })},
        {R"({"mask": 5})", with([](Everything& e) { e.mask.bits = 5; })},
        {R"({"mask": [0, "Cars"]})",
         with([](Everything& e) { e.mask = engine::LayerMask::Of(0) | engine::LayerMask::Of(8); })},
        {R"({"b": {"extents": [2, 2, 2], "center": [0, 1, 0]}})", with([](Everything& e) {
             e.b = {{0, 1, 0}, {2, 2, 2}};
         })},
        {R"({"sticker": null})", Everything{}},
    };
    for (const Case& c : cases) {
        Everything e;
        EXPECT_TRUE(Read(e, c.json)) << c.json;
        EXPECT_EQ(e, c.expected) << c.json;
    }
    ExpectNoErrors();
}

// Each bad value: one error line with the file, its pointer and what was expected; that
// field keeps its default, and "s", named after it, still loads.
TEST_F(DataReaderTest, EachBadValueGivesOneErrorLineAndKeepsItsDefault) {
    struct Case {
        const char* member; // one member of the object, before a good "s"
        const char* pointer;
        const char* expected;
    };
    const Case cases[] = {
        {R"("flag": 1)", "/flag", "expected true or false, got 1"},
        {R"("i32": 3000000000)", "/i32", "an integer from -2147483648 to 2147483647"},
        {R"("i32": 1.5)", "/i32", "an integer from -2147483648 to 2147483647, got 1.5"},
        {R"("u32": -1)", "/u32", "an integer from 0 to 4294967295"},
        {R"("u8": 256)", "/u8", "an integer from 0 to 255"},
        {R"("i64": 1e19)", "/i64", "an integer from -9223372036854775808"},
        {R"("f": "fast")", "/f", "expected a number, got \"fast\""},
        {R"("f": 1e300)", "/f", "a number in the range of a float"},
        {R"("d": [1])", "/d", "expected a number, got an array"},
        {R"("mode": "Sprint")", "/mode", "one of Single, TimeTrial, Endless"},
        {R"("mode": 3)", "/mode", "one of Single, TimeTrial, Endless"},
        {R"("v3": [1, 2])", "/v3", "expected [x, y, z]"},
        {R"("v3": [1, "a", 3])", "/v3/1", "expected a number"},
        {R"("q": [0, 0, 0, 0])", "/q", "non-zero length"},
        {R"("q": {"x": 1})", "/q", "Euler angles in degrees"},
        {R"("c": "#12345")", "/c", "expected a colour"},
        {R"("c": [1, 1])", "/c", "expected a colour"},
        {R"("b": {"center": [0, 0, 0]})", "/b", "expected bounds"},
        {R"("b": {"centre": [0, 0, 0], "size": [1, 1, 1]})", "/b/centre", "expected bounds"},
        {R"("mask": ["Nope"])", "/mask/0", "no layer has that name"},
        {R"("mask": [32])", "/mask/0", "a layer name or a number from 0 to 31"},
        {R"("arr": [1, 2])", "/arr", "an array of 3 elements"},
        {R"("ints": {"a": 1})", "/ints", "expected an array"},
        {R"("wheel": 3)", "/wheel", "an object of Wheel fields"},
        {R"("wheel": {"radius": "big"})", "/wheel/radius", "expected a number"},
        {R"("wheel": {"spoke": 3})", "/wheel/spoke",
         "unknown field \"spoke\"; expected a field of Wheel (radius, spokes)"},
        {R"("wheels": [{"spokes": 1}, {"spokes": "x"}])", "/wheels/1/spokes", "an integer"},
        {R"("nope": 1)", "/nope", "unknown field \"nope\""},
        {R"("a/b~c": 1)", "/a~1b~0c", "unknown field"},
        {R"("sticker": 5)", "/sticker", "the name of a Sticker asset"},
        {R"("sticker": "sounds/horn")", "/sticker", "is not a Sticker"},
    };
    FakeAssets assets;
    const Everything defaults;
    for (const Case& c : cases) {
        log.Clear();
        Everything e;
        const std::string text = std::string("{") + c.member + R"(, "s": "loaded"})";
        EXPECT_TRUE(Read(e, text, &assets)) << text;
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << text;
        const std::string where = std::string("test.json at \"") + c.pointer + "\"";
        EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0] << "\nwanted " << where;
        EXPECT_NE(errors[0].find(c.expected), std::string::npos)
            << errors[0] << "\nwanted " << c.expected;
        EXPECT_EQ(e.s, "loaded") << text;
        Everything check = e;
        check.s = defaults.s;
        // Arrays and records read element by element; the rest keep their default whole.
        if (std::string(c.pointer).starts_with("/wheels")) {
            ASSERT_EQ(e.wheels.size(), 2u);
            EXPECT_EQ(e.wheels[0].spokes, 1);
            EXPECT_EQ(e.wheels[1], codec_test::Wheel{});
        } else {
            EXPECT_EQ(check, defaults) << text;
        }
    }
}

TEST_F(DataReaderTest, ABadElementIsReportedAndTheOthersLand) {
    Everything e;
    EXPECT_TRUE(Read(e, R"({"ints": [1, "two", 3]})"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "/ints/1"), 1u);
    EXPECT_EQ(e.ints, (std::vector<int>{1, 0, 3}));
}

TEST_F(DataReaderTest, AssetsWithoutAResolverStayEmptyWithoutError) {
    Everything e;
    EXPECT_TRUE(Read(e, R"({"sticker": "stickers/flame"})", nullptr));
    EXPECT_EQ(e.sticker, nullptr);
    ExpectNoErrors();
    FakeAssets assets;
    EXPECT_TRUE(Read(e, R"({"sticker": "missing"})", &assets));
    EXPECT_EQ(e.sticker, nullptr); // the resolver reports missing assets itself
    EXPECT_EQ(assets.calls, 1);
}

TEST_F(DataReaderTest, WrittenValuesReadBackTheSame) {
    FakeAssets assets;
    Everything e;
    e.flag = true;
    e.i32 = -2147483647 - 1;
    e.u32 = 4294967295u;
    e.i64 = -9223372036854775807 - 1;
    e.u8 = 200;
    e.f = 0.1f;
    e.d = 1.0 / 3.0;
    e.s = "quote \" and slash /";
    e.mode = Mode::TimeTrial;
    e.v2 = {1e-7f, -3.3f};
    e.v3 = {0.7f, 1e30f, -0.0f};
    e.v4 = {1, 2, 3, 0.123456789f};
    e.q = engine::Quaternion::Euler(10, 33.3f, -71);
    e.c = {0.2f, 0.4f, 0.6f, 0.8f};
    e.r = {1.5f, 2.5f, 3.5f, 4.5f};
    e.b = {{1, 2, 3}, {0.1f, 0.2f, 0.3f}};
    e.mask = engine::LayerMask::Of(8) | engine::LayerMask::Of(2);
    e.ints = {5, -6};
    e.bits = {false, true};
    e.arr = {0.3f, 0.6f, 0.9f};
    e.wheel = {0.45f, 7};
    e.wheels = {{1, 2}, {3, 4}};
    e.sticker = std::static_pointer_cast<codec_test::Sticker>(
        assets.Resolve(engine::TypeKeyOf<codec_test::Sticker>(), "stickers/flame"));
    const std::string text = engine::WriteObjectToText(DataTypeOf<Everything>(), &e);
    Everything back;
    ASSERT_TRUE(Read(back, text, &assets)) << text;
    ExpectNoErrors();
    ASSERT_NE(back.sticker, nullptr);
    EXPECT_EQ(back.sticker->Name(), "stickers/flame");
    back.sticker = e.sticker; // a new asset object of the same name
    EXPECT_EQ(back, e) << text;
}

TEST_F(DataReaderTest, WholeFileFailuresReturnFalseWithOneLine) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "data_reader_test";
    std::filesystem::create_directories(dir);
    auto file = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    struct Case {
        std::filesystem::path path;
        const char* pointer;
        const char* expected;
    };
    const Case cases[] = {
        {dir / "absent.json", "", "missing"},
        {file("broken.json", "{\n  \"f\": 1,\n  oops\n}"), "", "line 3, column 3"},
        {file("empty.json", ""), "", "expected valid JSON"},
        {file("array.json", "[1, 2]"), "", "expected an object of Everything fields"},
        {file("deep.json", R"({"fields": 3})"), "/fields", "expected an object"},
        {file("nowhere.json", R"({"fields": {}})"), "/other", "found none"},
        {file("badpointer.json", R"({"fields": {}})"), "fields", "JSON pointer"},
    };
    for (const Case& c : cases) {
        log.Clear();
        Everything e;
        EXPECT_FALSE(
            engine::ReadObjectFromFile(DataTypeOf<Everything>(), &e, c.path, c.pointer, nullptr))
            << c.path;
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << c.path;
        EXPECT_NE(errors[0].find(c.path.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        EXPECT_EQ(e, Everything{});
    }
    log.Clear();
    Everything e;
    EXPECT_TRUE(engine::ReadObjectFromFile(DataTypeOf<Everything>(), &e,
                                           file("ok.json", R"({"fields": {"i32": 12}})"), "/fields",
                                           nullptr));
    EXPECT_EQ(e.i32, 12);
    ExpectNoErrors();
}

TEST_F(DataReaderTest, TypeNameOfAFile) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "data_reader_type";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.json") << R"({"type": "GameConfigs", "fields": {}})";
    std::ofstream(dir / "b.json") << R"({"fields": {}})";
    EXPECT_EQ(engine::ReadTypeName(dir / "a.json"), "GameConfigs");
    EXPECT_EQ(engine::ReadTypeName(dir / "b.json"), std::nullopt);
    ExpectNoErrors();
    EXPECT_EQ(engine::ReadTypeName(dir / "c.json"), std::nullopt);
    EXPECT_EQ(log.Errors().size(), 1u);

    const auto data = engine::DataFile::FromText(R"({"type": "Everything", "i32": 5})", "mem");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->TypeName(), "Everything");
    Everything e;
    EXPECT_TRUE(data->ReadObject(DataTypeOf<Everything>(), &e, "", nullptr));
    EXPECT_EQ(e.i32, 5);
}

TEST_F(DataReaderTest, ObjectReferencesAreRefusedOutsideSceneFiles) {
    struct Holder {
        engine::Ref<engine::SceneObject> target;
        int n = 0;
        static void Describe(engine::TypeBuilder& b) {
            b.Field<&Holder::target>("target").Field<&Holder::n>("n");
        }
    };
    Holder h;
    EXPECT_TRUE(engine::ReadObjectFromText(
        DataTypeOf<Holder>(), &h, R"({"target": {"ref": "#a"}, "n": 2})", "cfg.json", "", nullptr));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cfg.json at \"/target\""), 1u);
    EXPECT_FALSE(h.target.WasSet());
    EXPECT_EQ(h.n, 2);
}

} // namespace
