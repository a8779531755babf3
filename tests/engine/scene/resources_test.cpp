// Resources by name: each asset class from its file, the cache and its release, folders,
// the failures (missing, wrongly typed, malformed) and where the assets folder is found.
// The fixtures under tests/data/resources come from make_test_data.py beside them.

#include "engine/scene/resources.hpp"

#include "engine/core/random.hpp"
#include "engine/scene/audio_clip.hpp"
#include "engine/scene/font.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/scene/texture.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/param_name.hpp"
#include "tests/support/source_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::AssetRef;
using engine::AudioClip;
using engine::Font;
using engine::LogCapture;
using engine::LogLevel;
using engine::Material;
using engine::Resources;
using engine::Rgba8;
using engine::Sprite;
using engine::Texture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A configuration class as the game writes one.
class TestConfigurations final : public engine::Asset {
public:
    // GameConfigs sets 7, so a loaded value can be told from this default; BadField's test expects
    // the 10 to survive.
    int maxWorlds = 10;
    std::string title = "untitled";
    AssetRef<Texture> icon;
    // The names given here are the ones files and error lines use: the tests look for
    // "/fields/maxWorlds" and for the class as "TestConfigurations".
    static void Describe(engine::TypeBuilder& b) {
        b.Name("TestConfigurations");
        b.Field<&TestConfigurations::maxWorlds>("maxWorlds");
        b.Field<&TestConfigurations::title>("title");
        b.Field<&TestConfigurations::icon>("icon");
    }
};

// A second, unrelated class, so that a file holding a TestConfigurations can be asked for as the
// wrong type.
class OtherConfig final : public engine::Asset {
public:
    int level = 0;
    static void Describe(engine::TypeBuilder& b) {
        b.Name("OtherConfig");
        b.Field<&OtherConfig::level>("level");
    }
};

/// Refers to another of its kind by name: a file can name itself.
class LinkedConfig final : public engine::Asset {
public:
    // Left null when the file names itself; the object around it still loads.
    AssetRef<LinkedConfig> next;
    static void Describe(engine::TypeBuilder& b) {
        b.Name("LinkedConfig");
        b.Field<&LinkedConfig::next>("next");
    }
};

using lanefire::test::SourceDir;

fs::path DataDir() {
    return SourceDir() / "tests/data/resources";
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector rather than an error, which is why the decoder tests first assert that the bytes are not
// empty.
std::vector<unsigned char> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folder first, since an ofstream does not make missing directories. An
// existing file is replaced.
void WriteBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class ResourcesTest : public ::testing::Test {
protected:
    // Declared before resources, so it is built first and destroyed last and covers the whole life
    // of resources, its constructor included.
    LogCapture log;
    Resources resources{DataDir()};

    // Counts every error captured since the test began, so one check at the end of a test covers
    // all the loads before it.
    std::size_t ErrorCount() const { return log.Errors().size(); }
};

// --- each class from its file ------------------------------------------------------------

TEST_F(ResourcesTest, TexturesDecodeToRgbaRowsFromTheTop) {
    AssetRef<Texture> checker = resources.Load<Texture>("textures/checker");
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->Name(), "textures/checker");
    EXPECT_EQ(checker->Width(), 4);
    EXPECT_EQ(checker->Height(), 2);
    // Four bytes per pixel, so 4 by 2 pixels make 32 bytes.
    EXPECT_EQ(checker->Pixels().size(), 4u * 2u * 4u);
    EXPECT_EQ(checker->PixelAt(0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(checker->PixelAt(2, 0), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(checker->PixelAt(3, 0), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(checker->PixelAt(1, 1), (Rgba8{128, 128, 128, 128}));
    // Valid x runs from 0 to 3. One step beyond gives transparent black, not the first pixel of
    // the next row.
    EXPECT_EQ(checker->PixelAt(4, 0), (Rgba8{0, 0, 0, 0})) << "outside the image";

    // Grey without alpha comes out as opaque RGBA.
    AssetRef<Texture> gray = resources.Load<Texture>("textures/gray");
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->PixelAt(0, 0), (Rgba8{10, 10, 10, 255}));
    EXPECT_EQ(gray->PixelAt(1, 0), (Rgba8{200, 200, 200, 255}));
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ResourcesTest, SpritesAreWholeImagesOrAtlasRegionsWithTheirSidecarSettings) {
    AssetRef<Sprite> plain = resources.Load<Sprite>("sprites/dummyAvatar/avatar_01");
    ASSERT_NE(plain, nullptr);
    // With a whole-image sprite the rectangle is the full 2 by 2 picture, the pivot sits in the
    // middle, there is no border, and 100 pixels make one unit.
    EXPECT_EQ(plain->PixelRect(), (engine::Rect{0, 0, 2, 2}));
    EXPECT_EQ(plain->Pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(plain->Border(), (engine::Vector4{0, 0, 0, 0}));
    EXPECT_EQ(plain->PixelsPerUnit(), 100.0f);
    // Compares pointers, not pixels: loading the texture under the sprite's name must return the
    // very object the sprite already holds.
    EXPECT_EQ(plain->GetTexture(), resources.Load<Texture>("sprites/dummyAvatar/avatar_01"));

    // Pivot, border and scale all differ from the plain sprite's above, so a setting that was
    // ignored would show up as a default.
    AssetRef<Sprite> set = resources.Load<Sprite>("sprites/dummyAvatar/avatar_02");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Pivot(), (engine::Vector2{0.5f, 0.0f}));
    EXPECT_EQ(set->Border(), (engine::Vector4{1, 0, 0, 1}));
    EXPECT_EQ(set->PixelsPerUnit(), 50.0f);

    // The last part of the name picks a region inside the atlas; the part before it names the
    // atlas itself.
    AssetRef<Sprite> left = resources.Load<Sprite>("sprites/ui/atlas/left");
    AssetRef<Sprite> right = resources.Load<Sprite>("sprites/ui/atlas/right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->PixelRect(), (engine::Rect{0, 0, 4, 4}));
    EXPECT_EQ(left->Pivot(), (engine::Vector2{0.5f, 0.5f}));
    // Starts at x = 4, where the left region's four columns end, so the two regions share no
    // pixel.
    EXPECT_EQ(right->PixelRect(), (engine::Rect{4, 0, 4, 4}));
    EXPECT_EQ(right->Pivot(), (engine::Vector2{0.0f, 1.0f}));
    EXPECT_EQ(right->Border(), (engine::Vector4{1, 1, 2, 1}));
    EXPECT_EQ(right->PixelsPerUnit(), 32.0f);
    // One atlas texture behind both; its right half is blue.
    EXPECT_EQ(left->GetTexture(), right->GetTexture());
    // Reads texture pixel (4, 0), the first column of the right region. This ties the rectangle to
    // real image coordinates: a region mapped to the wrong half would not be blue.
    EXPECT_EQ(right->GetTexture()->PixelAt(static_cast<int>(right->PixelRect().x), 0),
              (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ResourcesTest, ConfigurationObjectsAndMaterialsFillTheirFieldsAndResolveAssets) {
    // The expected 7 and "Lanefire" differ from the class defaults of 10 and "untitled", so they
    // can only have come from the file.
    AssetRef<TestConfigurations> config = resources.Load<TestConfigurations>("config/GameConfigs");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Name(), "config/GameConfigs");
    EXPECT_EQ(config->maxWorlds, 7);
    EXPECT_EQ(config->title, "Lanefire");
    ASSERT_NE(config->icon, nullptr);
    EXPECT_EQ(config->icon, resources.Load<Texture>("textures/checker")) << "one cached texture";

    AssetRef<Material> road = resources.Load<Material>("materials/Road");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->shader, "Unlit");
    // 0.5 here and 0.25 below are exact in binary, so plain equality needs no tolerance.
    EXPECT_EQ(road->color.g, 0.5f);
    // Two files that name the same texture share one object, through the same cache a direct load
    // uses.
    EXPECT_EQ(road->mainTexture, config->icon);
    EXPECT_EQ(road->textureScale, (engine::Vector2{4, 1}));
    EXPECT_EQ(road->textureOffset, (engine::Vector2{0, 0})) << "not in the file: the default";
    EXPECT_EQ(road->GetFloat("_Glossiness"), 0.25f);
    // A name the material does not hold gives the caller's fallback; -1 cannot be mistaken for a
    // stored 0.
    EXPECT_EQ(road->GetFloat("_Missing", -1.0f), -1.0f);
    EXPECT_EQ(ErrorCount(), 0u);
}

// A field that cannot be read is no reason to refuse the object. maxWorlds stays at 10, while
// title changes from "untitled" to "kept", which shows that reading went on for the other fields.
TEST_F(ResourcesTest, ABadFieldKeepsItsDefaultAndTheRestLoads) {
    AssetRef<TestConfigurations> config = resources.Load<TestConfigurations>("config/BadField");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->maxWorlds, 10);
    EXPECT_EQ(config->title, "kept");
    ASSERT_EQ(ErrorCount(), 1u);
    // The error gives the path inside the JSON document, so the line leads to the field and not
    // just to the file.
    EXPECT_THAT(log.Errors()[0], HasSubstr("/fields/maxWorlds"));
}

TEST_F(ResourcesTest, AFileNamingItselfLoadsWithoutTheLoop) {
    // Without the guard this recursed until the stack ran out.
    AssetRef<LinkedConfig> self = resources.Load<LinkedConfig>("config/Self");
    // The outer load succeeds. Only the inner reference, which would have started the same load
    // again, is left null and reported.
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->next, nullptr);
    ASSERT_EQ(ErrorCount(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("refers to itself"));
}

TEST_F(ResourcesTest, FontsKeepTheirCheckedBytesAndMetrics) {
    AssetRef<Font> font = resources.Load<Font>("fonts/Tiny");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GlyphCount(), 3);
    // The metrics are in font units: at 1000 units per em an ascent of 800 is 0.8 em. Descent is
    // negative because it lies below the baseline.
    EXPECT_EQ(font->UnitsPerEm(), 1000);
    EXPECT_EQ(font->Ascent(), 800);
    EXPECT_EQ(font->Descent(), -200);
    EXPECT_EQ(font->LineGap(), 90);
    // Byte for byte the file: loading checks the font but does not rewrite it.
    EXPECT_EQ(font->Data(), ReadBytes(DataDir() / "fonts/Tiny.ttf"));
}

TEST_F(ResourcesTest, AudioClipsDecodeToInterleaved16BitSamples) {
    AssetRef<AudioClip> eight = resources.Load<AudioClip>("audio/beep8");
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->SourceFormat(), AudioClip::Format::Wav);
    EXPECT_EQ(eight->Channels(), 1);
    EXPECT_EQ(eight->SampleRate(), 8000);
    // 8-bit WAV samples are unsigned with silence at 128, so a byte s becomes (s - 128) * 256.
    // Byte 0 gives -32768, 128 gives 0, 255 gives 32512 and 64 gives -16384. Full positive scale
    // is therefore never quite reached.
    EXPECT_THAT(eight->Samples(), ElementsAre(-32768, 0, 32512, -16384));

    AssetRef<AudioClip> sixteen = resources.Load<AudioClip>("audio/beep16");
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->Channels(), 2);
    // A frame is one sample for each channel: the six samples below over two channels make three
    // frames.
    EXPECT_EQ(sixteen->FrameCount(), 3);
    // Length is in seconds, frames divided by the sample rate; the channel count plays no part.
    EXPECT_DOUBLE_EQ(sixteen->Length(), 3.0 / 44100.0);
    // Channels alternate, so the frames are (1000, -1000), (32767, -32768) and (0, 7). The middle
    // frame holds both 16-bit extremes, which must come through unclipped and unwrapped.
    EXPECT_THAT(sixteen->Samples(), ElementsAre(1000, -1000, 32767, -32768, 0, 7));
    EXPECT_FALSE(sixteen->Streamed());

    AssetRef<AudioClip> tone = resources.Load<AudioClip>("audio/tone");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->SourceFormat(), AudioClip::Format::OggVorbis);
    EXPECT_EQ(tone->Channels(), 1);
    EXPECT_EQ(tone->SampleRate(), 22050);
    EXPECT_EQ(tone->FrameCount(), 5512) << "Vorbis keeps the exact length";
    // Asserted rather than expected: the iterators found below are dereferenced, which an empty
    // clip would not allow.
    ASSERT_EQ(tone->Samples().size(), 5512u);
    // A 440 Hz sine of amplitude 16000, lossy: its peak survives roughly.
    const auto [low, high] = std::minmax_element(tone->Samples().begin(), tone->Samples().end());
    // Three quarters of the original amplitude of 16000 leaves room for coding loss but still
    // fails on silence or on samples scaled wrongly.
    EXPECT_LT(*low, -12000);
    EXPECT_GT(*high, 12000);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(ResourcesTest, AClipAskedToStreamKeepsItsFileUndecoded) {
    AssetRef<AudioClip> music = resources.Load<AudioClip>("audio/music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->Streamed());
    // No samples are held, yet channels, rate and length below are known, so code that needs only
    // those need not decode. Check Streamed before reading Samples.
    EXPECT_TRUE(music->Samples().empty());
    EXPECT_EQ(music->EncodedBytes(), ReadBytes(DataDir() / "audio/music.ogg"));
    EXPECT_EQ(music->Channels(), 2);
    EXPECT_EQ(music->SampleRate(), 44100);
    EXPECT_EQ(music->FrameCount(), 22050);
    // 22050 frames at 44100 per second is half a second.
    EXPECT_DOUBLE_EQ(music->Length(), 0.5);
}

// --- the cache ---------------------------------------------------------------------------

TEST_F(ResourcesTest, LoadingTwiceGivesTheSameObjectWhileItIsHeld) {
    AssetRef<Texture> a = resources.Load<Texture>("textures/checker");
    EXPECT_EQ(resources.Load<Texture>("textures/checker"), a);
    // The same name as another class is another asset.
    AssetRef<Sprite> sprite = resources.Load<Sprite>("textures/checker");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), a);
    // Resolve is the untyped way in, by type key and name, and must reach the same cache entry as
    // Load.
    EXPECT_EQ(resources.Resolve(engine::TypeKeyOf<Texture>(), "textures/checker"), a);
    // Two entries, one texture and one sprite under the same name, so class and name together form
    // the key. The sprite's own texture adds none, as it was already cached.
    EXPECT_EQ(resources.CachedCount(), 2u);
}

TEST_F(ResourcesTest, UnloadUnusedDropsWhatNothingHoldsIncludingWhatOnlyUnusedAssetsHold) {
    AssetRef<Sprite> sprite = resources.Load<Sprite>("sprites/dummyAvatar/avatar_01");
    // A weak pointer watches the texture without holding it. The reference returned by Load ends
    // with this statement, leaving the cache and the sprite as holders.
    std::weak_ptr<Texture> texture = resources.Load<Texture>("sprites/dummyAvatar/avatar_01");
    AssetRef<Font> font = resources.Load<Font>("fonts/Tiny");
    std::weak_ptr<Font> weakFont = font;
    font.reset();
    // Three: the sprite, the texture behind it and the font. The font's last outside reference has
    // just been dropped.
    ASSERT_EQ(resources.CachedCount(), 3u);

    // The sprite is held, so its texture stays; the font goes.
    EXPECT_EQ(resources.UnloadUnused().Released(), 1u);
    // The count alone would not show that the object was destroyed; an expired weak pointer does.
    EXPECT_TRUE(weakFont.expired());
    EXPECT_FALSE(texture.expired());

    // Once the sprite goes, its texture (held only by it) goes in the same call.
    sprite.reset();
    // The texture looks used until the sprite is gone, so releasing has to go on after the
    // sprite's entry is dropped. Looking at each entry just once could leave the texture for a
    // later call, depending on the order.
    EXPECT_EQ(resources.UnloadUnused().Released(), 2u);
    EXPECT_TRUE(texture.expired());
    EXPECT_EQ(resources.CachedCount(), 0u);
    EXPECT_NE(resources.Load<Texture>("sprites/dummyAvatar/avatar_01"), nullptr) << "loads again";
}

// Releases unused assets from inside a routine and leaves the outcome in its fields, where the
// test can read it after stepping the engine.
class ReleasingBehaviour : public engine::Behaviour {
public:
    // Not owned. Must be set before the routine starts, because Release uses it without a check.
    Resources* resources = nullptr;
    std::size_t released = 0;
    bool resumed = false;
    engine::Routine Release() {
        // Kept in a named reference because the operation is needed twice: awaited first, then
        // asked for its count once the routine resumes.
        const auto& operation = resources->UnloadUnused();
        co_await operation;
        released = operation.Released();
        // Set last, so a true value also means that released has been filled in.
        resumed = true;
    }
};

// Built on the engine fixture, since a routine needs an engine to step it; ResourcesTest has none.
class ResourcesRoutineTest : public lanefire::test::EngineTest {};

TEST_F(ResourcesRoutineTest, ARoutineCanAwaitTheRelease) {
    Resources resources{DataDir()};
    // The engine is given a pointer to the local object; the behaviour below then gets it back by
    // type.
    engine.SetService<Resources>(&resources);
    (void)resources.Load<Font>("fonts/Tiny");
    auto& releaser = Make("Releaser").AddComponent<ReleasingBehaviour>();
    releaser.resources = engine.GetService<Resources>();
    releaser.StartRoutine(releaser.Release());
    // One step has to be enough for the routine to get past its await.
    Step(1);
    EXPECT_TRUE(releaser.resumed);
    // The font loaded above was not kept, so the cache was its sole holder and it is the one asset
    // released.
    EXPECT_EQ(releaser.released, 1u);
    EXPECT_EQ(resources.CachedCount(), 0u);
}

// --- folders -----------------------------------------------------------------------------

std::vector<std::string> Names(const auto& assets) {
    // Keeps the order of the input, so comparing the result with ElementsAre checks the sorting as
    // well as the contents. The elements are dereferenced and must not be null.
    std::vector<std::string> names;
    for (const auto& a : assets)
        names.push_back(a->Name());
    return names;
}

TEST_F(ResourcesTest, LoadAllGivesEveryAssetOfTheClassBelowAFolderSortedByName) {
    std::vector<AssetRef<Sprite>> sprites;
    // Names come back in full from the assets root, not relative to the folder asked for.
    resources.LoadAll<Sprite>("sprites/dummyAvatar", sprites);
    EXPECT_THAT(Names(sprites),
                ElementsAre("sprites/dummyAvatar/avatar_01", "sprites/dummyAvatar/avatar_02",
                            "sprites/dummyAvatar/avatar_03"));
    // An atlas gives its regions, and subfolders count.
    resources.LoadAll<Sprite>("sprites", sprites);
    // Five names, although the vector still held three from the call before: LoadAll replaces what
    // is in the vector and does not append to it.
    EXPECT_THAT(Names(sprites),
                ElementsAre("sprites/dummyAvatar/avatar_01", "sprites/dummyAvatar/avatar_02",
                            "sprites/dummyAvatar/avatar_03", "sprites/ui/atlas/left",
                            "sprites/ui/atlas/right"));
    // Data files of other classes (and unreadable ones) in the folder are not listed.
    std::vector<AssetRef<TestConfigurations>> configs;
    resources.LoadAll<TestConfigurations>("config", configs);
    // BadField is listed because a bad field does not fail its load; that load is the source of
    // the one error counted below.
    EXPECT_THAT(Names(configs), ElementsAre("config/BadField", "config/GameConfigs"));
    std::vector<AssetRef<AudioClip>> clips;
    resources.LoadAll<AudioClip>("audio", clips);
    // Sorting compares characters, not numbers: "beep16" comes before "beep8" because '1' is less
    // than '8'.
    EXPECT_THAT(Names(clips),
                ElementsAre("audio/beep16", "audio/beep8", "audio/music", "audio/tone"));
    EXPECT_EQ(ErrorCount(), 1u) << "the bad field of config/BadField, nothing else";
}

TEST_F(ResourcesTest, LoadAllOfAMissingFolderGivesNothingAndOneError) {
    // Starts with one sprite in the vector, so the empty result shows that old contents are
    // cleared even when the folder is missing.
    std::vector<AssetRef<Sprite>> sprites{resources.Load<Sprite>("sprites/dummyAvatar/avatar_01")};
    resources.LoadAll<Sprite>("sprites/nobody", sprites);
    EXPECT_TRUE(sprites.empty());
    ASSERT_EQ(ErrorCount(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("sprites/nobody"));
}

// --- failures ----------------------------------------------------------------------------

struct FailureCase {
    // Names the case in failure output and, through ParamName, in the test's own name, so two
    // cases must not share it.
    const char* what;
    std::function<bool(Resources&)> loads; // true when the load gave an asset
    std::vector<std::string> fragments;    // the one error line holds each of them
};

// GoogleTest finds this by argument-dependent lookup; without it the parameter would be printed as
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

// Takes the log capture and the resources from ResourcesTest and adds only the table parameter.
class ResourceFailureTest : public ResourcesTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ResourceFailureTest, GivesNullAndOneErrorLineNamingResourceFileAndExpectation) {
    const FailureCase& c = GetParam();
    EXPECT_FALSE(c.loads(resources));
    // Exactly one line, even where one load depends on another, as a sprite does on its image.
    // Asserted because the loop below reads the first entry.
    ASSERT_EQ(ErrorCount(), 1u) << c.what;
    for (const std::string& fragment : c.fragments)
        EXPECT_THAT(log.Errors()[0], HasSubstr(fragment)) << c.what;
}

// Builds a load to be run later: the table is made before any test runs, when there is no
// Resources yet. The name is captured by value because the function outlives the argument.
template <class T>
std::function<bool(Resources&)> Loading(std::string name) {
    return [name](Resources& r) { return r.Load<T>(name) != nullptr; };
}

// The fragments cover what a reader of the log needs: the resource name, the file tried, what went
// wrong and the class expected. "../resources/textures/checker" is a telling case: the data folder
// is itself called resources, so the path leads back to a texture that exists. The refusal must
// therefore come from the form of the name and not from a missing file.
INSTANTIATE_TEST_SUITE_P(
    Table, ResourceFailureTest,
    ::testing::Values(
        FailureCase{"missing configuration",
                    Loading<TestConfigurations>("config/Missing"),
                    {"\"config/Missing\"", "config/Missing.json", "file missing",
                     "\"TestConfigurations\""}},
        FailureCase{"configuration of another class",
                    Loading<OtherConfig>("config/GameConfigs"),
                    {"\"config/GameConfigs\"", "GameConfigs.json", "holds a \"TestConfigurations\"",
                     "\"OtherConfig\""}},
        FailureCase{"malformed configuration",
                    Loading<TestConfigurations>("config/Broken"),
                    {"\"config/Broken\"", "Broken.json", "malformed JSON", "line"}},
        FailureCase{"a texture asked of a data file",
                    Loading<Texture>("config/GameConfigs"),
                    {"GameConfigs.png", "there is GameConfigs.json", "PNG texture"}},
        FailureCase{"a region no atlas lists",
                    Loading<Sprite>("sprites/ui/atlas/middle"),
                    {"\"sprites/ui/atlas/middle\"", "atlas.sprite.json", "no region \"middle\""}},
        FailureCase{"missing sprite",
                    Loading<Sprite>("sprites/none"),
                    {"\"sprites/none\"", "none.png", "sprite"}},
        FailureCase{"missing font", Loading<Font>("fonts/Missing"), {"Missing.ttf", "TrueType"}},
        FailureCase{"missing clip", Loading<AudioClip>("audio/none"), {"none.wav", "Ogg"}},
        FailureCase{"a name reaching outside the assets folder",
                    Loading<Texture>("../resources/textures/checker"),
                    {"not a resource name"}},
        FailureCase{"an asset class nobody registered",
                    [](Resources& r) {
                        // Local to this lambda, so no other code can have registered it. The name
                        // does exist as a texture, which leaves the class as the only reason to
                        // fail.
                        struct Unknown {};
                        return r.Resolve(engine::TypeKeyOf<Unknown>(), "textures/checker") !=
                               nullptr;
                    },
                    {"\"textures/checker\"", "not registered"}}),
    [](const auto& info) { return lanefire::test::ParamName(info.param.what); });

// --- corrupt files -----------------------------------------------------------------------

std::uint32_t ReadBe32(const std::vector<unsigned char>& b, std::size_t at) {
    // Big-endian, as TrueType stores its numbers: bytes 00 00 01 2C give 300. The casts come
    // before the shifts because a byte of 0x80 or more shifted by 24 would not fit a signed int.
    // All four bytes must lie inside the vector.
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
// High byte first, for TrueType: 600 is 0x0258 and is written as 02 58. Overwrites in place and
// never grows the vector, so the bytes around it keep their offsets.
void PutBe16(std::vector<unsigned char>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}
// Low byte first, for WAV fields: 24 is written as 18 00.
void PutLe16(std::vector<unsigned char>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Low byte first, for WAV chunk sizes and Vorbis lengths: 0xFFFFFF00 is written as 00 FF FF FF.
void PutLe32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}
/// Where the font table `tag` starts (its directory entry when `entry`).
std::size_t FontTable(const std::vector<unsigned char>& font, const char* tag, bool entry = false) {
    // The number of tables is the 16-bit big-endian value at offset 4.
    const std::size_t count = (std::size_t(font[4]) << 8) | font[5];
    for (std::size_t i = 0; i < count; ++i) {
        // Directory entries of 16 bytes follow a 12-byte header, so the third entry (i = 2) is at
        // 44. In each entry the tag comes first, the table's offset 8 bytes in and its length 12
        // bytes in.
        const std::size_t at = 12 + 16 * i;
        if (std::equal(tag, tag + 4, font.begin() + static_cast<std::ptrdiff_t>(at)))
            return entry ? at : ReadBe32(font, at + 8);
    }
    // Records a failure but does not stop the test; the caller goes on with offset 0.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

/// Where header packet `index` (0 to 2) of the fixture's Vorbis stream starts: the first
/// page holds the identification header, the second the comments and the setup.
std::size_t VorbisPacket(const std::vector<unsigned char>& ogg, int index) {
    // An Ogg page header is 27 bytes, the last of which counts the segments; the segment sizes
    // follow, then the data. The 30-byte identification packet fits one segment, so it starts at
    // 27 + 1 = 28 and the second page at 58.
    const std::size_t first = 27 + ogg[26];
    if (index == 0)
        return first;
    const std::size_t second = first + 30; // the identification packet is 30 bytes
    const std::size_t segments = ogg[second + 26];
    // Past the second page's header and its segment sizes, where the comment packet begins.
    std::size_t at = second + 27 + segments;
    if (index == 2)
        for (std::size_t i = 0; i < segments; ++i) {
            // A packet runs through its segments up to and including the first one shorter than
            // 255 bytes: sizes 255, 255, 40 make a packet of 550. The size is added before the
            // test because that short segment still belongs to the comment packet; the setup
            // packet starts right after it.
            at += ogg[second + 27 + i];
            if (ogg[second + 27 + i] < 255)
                break;
        }
    return at;
}

// Picks the decoder in Decode.
enum class Kind { Png, Wav, Ogg, Ttf };

struct CorruptCase {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* what;
    Kind kind;
    const char* file;
    // Edits the fixture's bytes in place and may shorten them.
    std::function<void(std::vector<unsigned char>&)> corrupt;
    const char* error; // expected in the decoder's reason
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.what;
}

// True only when the decoder accepts the bytes and the result's sizes agree. A result with
// disagreeing sizes also gives false, but without a reason from a decoder that thinks it
// succeeded; the sweep's check for an empty error is what catches that. The bytes are taken by
// value because some decoders consume them, while callers reuse theirs.
bool Decode(Kind kind, std::vector<unsigned char> bytes, std::string& error) {
    switch (kind) {
    case Kind::Png: {
        auto t = Texture::FromPng(bytes, error);
        return t && t->Pixels().size() == std::size_t(t->Width()) * std::size_t(t->Height()) * 4;
    }
    case Kind::Wav: {
        auto c = AudioClip::FromWav(std::move(bytes), false, error);
        // Samples must be whole frames: 3 frames of 2 channels need 6.
        return c && c->Samples().size() == std::size_t(c->FrameCount() * c->Channels());
    }
    case Kind::Ogg: {
        auto c = AudioClip::FromOgg(std::move(bytes), false, error);
        return c && c->Samples().size() == std::size_t(c->FrameCount() * c->Channels());
    }
    case Kind::Ttf:
        return Font::FromTtf(std::move(bytes), error) != nullptr;
    }
    // Each listed kind returns above; this is for a value outside the enumeration.
    return false;
}

// Calls the decoders directly, without Resources, so the reason itself is checked and not the log
// line made around it.
class CorruptFileTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptFileTest, IsRefusedWithAReason) {
    const CorruptCase& c = GetParam();
    std::vector<unsigned char> bytes = ReadBytes(DataDir() / c.file);
    // Without the fixture the edits below would index an empty vector, and the cases that cut a
    // file to nothing would pass without testing anything.
    ASSERT_FALSE(bytes.empty());
    c.corrupt(bytes);
    std::string error;
    EXPECT_FALSE(Decode(c.kind, bytes, error));
    // The wording matters: it shows that the intended check refused the file and not an earlier
    // one that happened to trip.
    EXPECT_THAT(error, HasSubstr(c.error));
}

// Makes an edit that cuts a file to the given size. The minimum keeps resize from padding a
// shorter file with zeros.
const auto kTruncate = [](std::size_t size) {
    return [size](std::vector<unsigned char>& b) { b.resize(std::min(size, b.size())); };
};

// Each edit spoils one property and leaves the rest of the file readable, so that decoding gets as
// far as the check under test. For example, the block align of 3 contradicts two channels of two
// bytes, which need 4. Cutting the font to 40 bytes leaves the 12-byte header and one whole
// directory entry. Changing a fixture's layout moves the offsets used here.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptFileTest,
    ::testing::Values(
        // PNG: IHDR data starts at 16 (width), 20 (height); IDAT's data follows at 41.
        CorruptCase{"png_empty", Kind::Png, "textures/checker.png", kTruncate(0), "signature"},
        CorruptCase{"png_not_png", Kind::Png, "textures/checker.png", [](auto& b) { b[1] = 'X'; },
                    "signature"},
        CorruptCase{"png_cut_in_header", Kind::Png, "textures/checker.png", kTruncate(20), "PNG"},
        CorruptCase{"png_huge", Kind::Png, "textures/checker.png",
                    [](auto& b) { b[17] = 0x01; }, // width 65540: too wide
                    "at most 8192"},
        CorruptCase{"png_bad_pixels", Kind::Png, "textures/checker.png",
                    [](auto& b) {
                        // Ten bytes from the start of the image data, enough to spoil the
                        // compressed stream while the header before it stays valid.
                        for (std::size_t i = 41; i < 51; ++i)
                            b[i] = 0xff;
                    },
                    "corrupt PNG"},
        // WAV: fmt body at 20 (tag, channels, rate, byte rate, block align, bits); data
        // chunk header at 36.
        CorruptCase{"wav_not_riff", Kind::Wav, "audio/beep16.wav", [](auto& b) { b[0] = 'X'; },
                    "RIFF"},
        CorruptCase{"wav_float", Kind::Wav, "audio/beep16.wav", [](auto& b) { PutLe16(b, 20, 3); },
                    "floating-point"},
        CorruptCase{"wav_compressed", Kind::Wav, "audio/beep16.wav",
                    [](auto& b) { PutLe16(b, 20, 2); }, "compressed"},
        CorruptCase{"wav_24_bit", Kind::Wav, "audio/beep16.wav",
                    [](auto& b) { PutLe16(b, 34, 24); }, "24-bit"},
        CorruptCase{"wav_no_channels", Kind::Wav, "audio/beep16.wav",
                    [](auto& b) { PutLe16(b, 22, 0); }, "impossible format"},
        CorruptCase{"wav_frame_size_wrong", Kind::Wav, "audio/beep16.wav",
                    [](auto& b) { PutLe16(b, 32, 3); }, "impossible format"},
        CorruptCase{"wav_format_chunk_too_long", Kind::Wav, "audio/beep16.wav",
                    [](auto& b) { PutLe32(b, 16, 0xFFFFFF00u); }, "format chunk"},
        CorruptCase{"wav_no_data", Kind::Wav, "audio/beep16.wav", kTruncate(36), "no data"},
        CorruptCase{"wav_empty_data", Kind::Wav, "audio/beep16.wav",
                    [](auto& b) { PutLe32(b, 40, 0); }, "no samples"},
        // Ogg
        CorruptCase{"ogg_empty", Kind::Ogg, "audio/tone.ogg", kTruncate(0), "OggS"},
        CorruptCase{"ogg_wav_renamed", Kind::Ogg, "audio/beep16.wav", [](auto&) {}, "OggS"},
        CorruptCase{"ogg_cut_in_headers", Kind::Ogg, "audio/tone.ogg", kTruncate(100), "Ogg page"},
        CorruptCase{"ogg_garbage_after_page_tag", Kind::Ogg, "audio/tone.ogg",
                    [](auto& b) {
                        // Starts at 4 so that the "OggS" tag survives and the refusal comes from
                        // the page's contents. The pattern is the same on every run: byte 4
                        // becomes 148, and byte 7 becomes 259 cut to 3.
                        for (std::size_t i = 4; i < b.size(); ++i)
                            b[i] = static_cast<unsigned char>(i * 37);
                    },
                    "Ogg page"},
        CorruptCase{"ogg_not_vorbis", Kind::Ogg, "audio/tone.ogg",
                    [](auto& b) { b[VorbisPacket(b, 0) + 1] = 'x'; }, "not a Vorbis stream"},
        CorruptCase{"ogg_comment_longer_than_its_packet", Kind::Ogg, "audio/tone.ogg",
                    [](auto& b) { PutLe32(b, VorbisPacket(b, 1) + 7, 0xFFFFFF00u); },
                    "comment header"},
        CorruptCase{"ogg_oversized_codebook", Kind::Ogg, "audio/tone.ogg",
                    [](auto& b) { // 16 million entries in the first codebook
                        // The setup packet opens with a type byte, "vorbis" and a codebook count,
                        // 8 bytes in all. In the codebook a 3-byte sync pattern and a 2-byte
                        // dimension come first, so the 3-byte entry count is at 5 to 7; all ones
                        // make 16777215.
                        const std::size_t book = VorbisPacket(b, 2) + 8;
                        b[book + 5] = b[book + 6] = b[book + 7] = 0xFF;
                    },
                    "codebook 0"},
        // TrueType
        CorruptCase{"ttf_empty", Kind::Ttf, "fonts/Tiny.ttf", kTruncate(0), "too short"},
        CorruptCase{"ttf_collection", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { std::copy_n("ttcf", 4, b.begin()); }, "collection"},
        CorruptCase{"ttf_cff_outlines", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { std::copy_n("OTTO", 4, b.begin()); }, "CFF"},
        CorruptCase{"ttf_directory_cut", Kind::Ttf, "fonts/Tiny.ttf", kTruncate(40), "directory"},
        CorruptCase{"ttf_table_past_the_end", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "glyf", true) + 12, 0x7fff); },
                    "outside the file"},
        CorruptCase{"ttf_no_head", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { b[FontTable(b, "head", true)] = 'x'; }, "\"head\""},
        CorruptCase{"ttf_glyph_contains_itself", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "glyf") + 34 + 12, 2); },
                    "contains itself"},
        CorruptCase{"ttf_point_matched_component", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "glyf") + 34 + 10, 0x0001); },
                    "point-matched"},
        CorruptCase{"ttf_inverted_box", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "glyf") + 2, 600); }, "bounding box"},
        CorruptCase{"ttf_points_past_the_outline", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "glyf") + 10, 40); }, "glyph 1"},
        CorruptCase{"ttf_loca_out_of_order", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "loca") + 4, 30); }, "outside"},
        CorruptCase{"ttf_unsupported_character_map", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "cmap") + 12, 2); }, "format 2"},
        CorruptCase{"ttf_character_map_names_missing_glyph", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { // idDelta of the A..B segment: 'B' to glyph 3
                        // The offset passes the table header with its one encoding record (12),
                        // the fixed part of format 4 (14), two end codes (4), the padding (2) and
                        // two start codes (4). Deltas are added modulo 65536, so 0xFFC1 is -63:
                        // 'A' (65) maps to glyph 2, which exists, and 'B' (66) to glyph 3, one
                        // past the last of the three.
                        PutBe16(b, FontTable(b, "cmap") + 12 + 14 + 4 + 2 + 4, 0xFFC1);
                    },
                    "missing glyph"},
        CorruptCase{"ttf_ascent_below_descent", Kind::Ttf, "fonts/Tiny.ttf",
                    [](auto& b) { PutBe16(b, FontTable(b, "hhea") + 4, 0xFF00); }, "ascent"}),
    [](const auto& info) { return std::string(info.param.what); });

// Random damage: whatever a decoder accepts must be whole (sizes agree), and nothing it
// is given may crash it (the sanitizer build catches reads out of bounds).
TEST(CorruptFileSweep, RandomDamageNeverCrashesAndAcceptedFilesAreWhole) {
    const struct {
        Kind kind;
        const char* file;
    } files[] = {{Kind::Png, "textures/checker.png"},
                 {Kind::Wav, "audio/beep16.wav"},
                 {Kind::Ogg, "audio/tone.ogg"},
                 {Kind::Ttf, "fonts/Tiny.ttf"}};
    // A fixed seed repeats the same damage on each run, so the file and round in a failure message
    // are enough to find the case again.
    engine::Random random(1234);
    LogCapture quiet;
    for (const auto& f : files) {
        const std::vector<unsigned char> good = ReadBytes(DataDir() / f.file);
        ASSERT_FALSE(good.empty()) << f.file;
        std::string error;
        // The undamaged file must decode first; otherwise the rounds below would be refused for
        // some other reason and prove nothing.
        ASSERT_TRUE(Decode(f.kind, good, error)) << f.file << ": " << error;
        for (int round = 0; round < 300; ++round) {
            // A fresh copy each round, so damage does not pile up from one round to the next.
            std::vector<unsigned char> bad = good;
            // The upper bound is exclusive, as the index drawn below requires: one to five bytes
            // are overwritten. The same byte may be hit twice or given its old value, so a round
            // can leave the file intact.
            const int flips = random.Range(1, 6);
            for (int i = 0; i < flips; ++i)
                bad[static_cast<std::size_t>(random.Range(0, static_cast<int>(bad.size())))] =
                    static_cast<unsigned char>(random.Range(0, 256));
            // Every fourth round, 75 of the 300, also cuts the file, to anything from nothing to
            // one byte short.
            if (round % 4 == 0)
                bad.resize(static_cast<std::size_t>(random.Range(0, static_cast<int>(bad.size()))));
            // Cleared so that a reason left from an earlier round cannot stand in for a missing
            // one.
            error.clear();
            // Acceptance is no failure, since the damage may have hit nothing that matters. A
            // refusal must give its reason.
            if (!Decode(f.kind, bad, error)) {
                EXPECT_FALSE(error.empty()) << f.file << " round " << round;
            }
        }
    }
}

// Through the cache, a damaged file is a failed load like a missing one: one line.
TEST(CorruptResourceTest, ADamagedFileLoadsAsNullWithOneLineNamingIt) {
    const fs::path folder = fs::path(::testing::TempDir()) / "resources_corrupt";
    // Clears what an interrupted earlier run may have left behind.
    fs::remove_all(folder);
    // Not empty, and matching none of the four formats' signatures, so the files exist and the
    // failure comes from decoding.
    const std::vector<unsigned char> junk{'n', 'o', 'n', 's', 'e', 'n', 's', 'e'};
    for (const char* file : {"t.png", "c.wav", "o.ogg", "f.ttf"})
        WriteBytes(folder / file, junk);
    // This image is good, so the sprite case can fail only through its sidecar.
    WriteBytes(folder / "s.png", ReadBytes(DataDir() / "textures/checker.png"));
    // The image is 4 pixels wide; a region starting at x = 2 with width 4 would end at 6, outside
    // it.
    const std::string sidecar = R"({"sprites": {"off": {"rect": [2, 0, 4, 2]}}})";
    WriteBytes(folder / "s.sprite.json", {sidecar.begin(), sidecar.end()});

    Resources resources(folder);
    // The lambdas refer to the local resources above and run within this test. Names carry no
    // extension: "c" and "o" are both asked for as clips and lead to c.wav and o.ogg. The sprite's
    // fragment is a path inside the sidecar, not a file name.
    const struct {
        std::function<bool()> loads;
        const char* fragment;
    } cases[] = {
        {[&] { return resources.Load<Texture>("t") != nullptr; }, "t.png"},
        {[&] { return resources.Load<AudioClip>("c") != nullptr; }, "c.wav"},
        {[&] { return resources.Load<AudioClip>("o") != nullptr; }, "o.ogg"},
        {[&] { return resources.Load<Font>("f") != nullptr; }, "f.ttf"},
        {[&] { return resources.Load<Sprite>("s/off") != nullptr; }, "/sprites/off/rect"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the count starts from zero and one case's line cannot
        // satisfy the next.
        LogCapture log;
        EXPECT_FALSE(c.loads());
        ASSERT_EQ(log.Errors().size(), 1u) << c.fragment;
        EXPECT_THAT(log.Errors()[0], HasSubstr(c.fragment));
    }
    fs::remove_all(folder);
}

// --- the assets folder -------------------------------------------------------------------

TEST(FindAssetsFolderTest, TakesTheChosenFolderElseFindsOneThatExists) {
    LogCapture log;
    const fs::path data = DataDir();
    // The result comes back in normal form, so the expected path is normalised too before
    // comparing.
    EXPECT_EQ(engine::FindAssetsFolder("lanefire", data), data.lexically_normal());
    EXPECT_TRUE(log.Errors().empty());

    // No installed copy beside the test executable: the source tree's assets are found.
    const fs::path found = engine::FindAssetsFolder("lanefire");
    // Looks for a known file inside the folder, since a folder merely existing would not show that
    // it is the right one.
    EXPECT_TRUE(fs::exists(found / "scenes/scenes.json")) << found;
    EXPECT_TRUE(log.Errors().empty());

    // A chosen folder that does not exist is reported, and the search goes on.
    EXPECT_EQ(engine::FindAssetsFolder("lanefire", data / "nowhere"), found);
    // Nothing had been logged up to here, so this one line belongs to the missing folder, and the
    // fallback search added none of its own.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("nowhere"));
}

} // namespace
