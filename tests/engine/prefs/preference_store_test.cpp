// The preference store's values: kinds, round trips through the file, deletes, what is
// refused, and that nothing reaches the file before a save.

#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::PreferenceKind;
using engine::PreferenceStore;
using engine::PreferenceValue;
using lanefire::test::Describe;
using lanefire::test::RawDatabase;
using lanefire::test::SameValue;
using lanefire::test::ScratchFolder;

class PreferenceStoreTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    ScratchFolder folder;

    PreferenceStore Reopen() { return PreferenceStore::Open(folder.Path()); }
    void ExpectNoErrors() {
        EXPECT_TRUE(log.Errors().empty()) << "first error: " << log.Errors().front();
    }
};

struct RoundTrip {
    std::string key;
    PreferenceValue value;
};

std::vector<RoundTrip> RoundTrips() {
    using L32 = std::numeric_limits<std::int32_t>;
    using LF = std::numeric_limits<float>;
    return {
        {"zero", 0},
        {"negative", -250},
        {"int.min", L32::min()},
        {"int.max", L32::max()},
        {"float.tenth", 0.1f},
        {"float.negative.zero", -0.0f},
        {"float.max", LF::max()},
        {"float.lowest", LF::lowest()},
        {"float.denormal", LF::denorm_min()},
        {"float.inf", LF::infinity()},
        {"float.minus.inf", -LF::infinity()},
        {"float.integral", 2.0f}, // a whole float must not come back as an int
        {"string.empty", std::string()},
        {"string.unicode", std::string("Grüße, ☃ and 🏍")},
        {"string.nul", std::string("a\0b", 3)},
        {"string.digits", std::string("42")}, // text that looks like a number stays text
        {"string.longest", std::string(PreferenceStore::kMaxStringBytes, 'x')},
        // Keys and values that would change a statement built by pasting text together.
        {"it's \"quoted\"; DROP TABLE prefs; --", std::string("'); DELETE FROM prefs; --")},
        {"'", std::string("\"")},
        {"%_*?", 7},
        {"ключ/キー", 1},
        {std::string(PreferenceStore::kMaxKeyBytes, 'k'), 3},
    };
}

TEST_F(PreferenceStoreTest, EveryKindRoundTripsThroughTheFileExactly) {
    const std::vector<RoundTrip> cases = RoundTrips();
    {
        PreferenceStore store = PreferenceStore::Open(folder.Path());
        ASSERT_TRUE(store.IsPersistent());
        for (const RoundTrip& c : cases) {
            SCOPED_TRACE(c.key.substr(0, 40));
            ASSERT_TRUE(store.Set(c.key, c.value));
            // Readable at once, before any save.
            ASSERT_TRUE(store.Get(c.key));
            EXPECT_TRUE(SameValue(*store.Get(c.key), c.value)) << Describe(*store.Get(c.key));
        }
        ASSERT_TRUE(store.Save()) << store.LastError();
        EXPECT_FALSE(store.HasPendingChanges());
    }
    PreferenceStore reopened = Reopen();
    std::vector<std::string> expectedKeys;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.key.substr(0, 40));
        expectedKeys.push_back(c.key);
        const std::optional<PreferenceValue> back = reopened.Get(c.key);
        ASSERT_TRUE(back);
        EXPECT_TRUE(SameValue(*back, c.value)) << Describe(*back) << " for " << Describe(c.value);
        EXPECT_EQ(reopened.Kind(c.key), engine::KindOf(c.value));
    }
    // No key or value changed a statement: exactly these keys, in byte order.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    EXPECT_EQ(reopened.Keys(), expectedKeys);
    ExpectNoErrors();
}

TEST_F(PreferenceStoreTest, TypedReadsGiveTheDefaultForAMissingKeyOrAnotherKind) {
    PreferenceStore store = PreferenceStore::InMemory();
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetInt("missing", -3), -3);
    EXPECT_EQ(store.GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("missing", "none"), "none");
    EXPECT_EQ(store.Kind("missing"), PreferenceKind::None);
    EXPECT_FALSE(store.HasKey("missing"));

    store.SetInt("coins", 5);
    EXPECT_EQ(store.GetFloat("coins", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("coins", "d"), "d");
    store.SetFloat("volume", 0.5f);
    EXPECT_EQ(store.GetInt("volume", 9), 9);
    store.SetString("name", "7");
    EXPECT_EQ(store.GetInt("name", 9), 9);
    EXPECT_EQ(store.GetFloat("name", 9.f), 9.f);
}

TEST_F(PreferenceStoreTest, WritingAnotherKindReplacesTheValueAlsoInTheFile) {
    {
        PreferenceStore store = Reopen();
        store.SetInt("k", 5);
        ASSERT_TRUE(store.Save());
        store.SetString("k", "five");
        EXPECT_EQ(store.Kind("k"), PreferenceKind::String);
        EXPECT_EQ(store.GetInt("k", -1), -1);
        store.SetString("k", "longer than the small string buffer, to reuse or not reuse");
        store.SetFloat("k", 5.5f);
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store = Reopen();
    EXPECT_EQ(store.Kind("k"), PreferenceKind::Float);
    EXPECT_EQ(store.GetFloat("k"), 5.5f);
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"k"});
}

TEST_F(PreferenceStoreTest, NothingReachesTheFileBeforeASave) {
    {
        PreferenceStore store = Reopen();
        store.SetInt("kept", 1);
        ASSERT_TRUE(store.Save());
        store.SetInt("unsaved", 2);
        store.SetInt("kept", 10);
        store.DeleteKey("kept");
        EXPECT_TRUE(store.HasPendingChanges());
    } // dropped without a save, as when the process dies
    PreferenceStore store = Reopen();
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(PreferenceStoreTest, DeletesArePendingLikeWritesAndSurviveAReopen) {
    {
        PreferenceStore store = Reopen();
        for (const char* key : {"a", "b", "c", "d"})
            store.SetInt(key, 1);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("a");
        store.DeleteKey("b");
        store.SetInt("b", 2); // written again after its delete: the write wins
        store.DeleteKey("never-there");
        store.SetInt("e", 5);
        store.DeleteKey("e"); // written and deleted before any save
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"b", "c", "d"}));
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store = Reopen();
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(store.GetInt("b"), 2);
    ExpectNoErrors();
}

TEST_F(PreferenceStoreTest, DeleteAllEmptiesTheFileAtTheNextSaveAndKeepsLaterWrites) {
    {
        PreferenceStore store = Reopen();
        for (int i = 0; i < 20; ++i)
            store.SetInt("key" + std::to_string(i), i);
        ASSERT_TRUE(store.Save());
        store.DeleteAll();
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_TRUE(store.HasPendingChanges());
        store.SetString("after", "yes");
        ASSERT_TRUE(store.Save());
    }
    PreferenceStore store = Reopen();
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"after"});
    EXPECT_EQ(store.GetString("after"), "yes");
}

TEST_F(PreferenceStoreTest, ASaveWithNothingPendingSucceedsWithoutTouchingTheFile) {
    PreferenceStore store = Reopen();
    store.SetInt("coins", 3);
    ASSERT_TRUE(store.Save());
    // Another process holds the file's write lock: a save that had to write would wait
    // and fail; one with nothing to write does not even look.
    RawDatabase other(folder.File());
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(store.LastError().empty());
    other.Exec("COMMIT");
    ExpectNoErrors();
}

struct Refusal {
    const char* name;
    std::string key;
    PreferenceValue value;
    const char* logged;
};

TEST_F(PreferenceStoreTest, RefusedWritesReturnFalseLogOnceAndKeepTheOldValue) {
    const Refusal cases[] = {
        {"empty key", "", 1, "empty key"},
        {"key too long", std::string(PreferenceStore::kMaxKeyBytes + 1, 'k'), 1, "bytes"},
        {"key not UTF-8", "bad\xff", 1, "not UTF-8"},
        {"NaN", "volume", std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {"string too long", "name", std::string(PreferenceStore::kMaxStringBytes + 1, 'x'),
         "bytes"},
        {"overlong UTF-8", "name", std::string("\xc0\x80"), "not UTF-8"},
        {"UTF-16 surrogate", "name", std::string("\xed\xa0\x80"), "not UTF-8"},
        {"cut-off sequence", "name", std::string("ok\xe2\x98"), "not UTF-8"},
    };
    PreferenceStore store = Reopen();
    store.SetFloat("volume", 0.75f);
    store.SetString("name", "Ace");
    ASSERT_TRUE(store.Save());
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        EXPECT_FALSE(store.Set(c.key, c.value));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(c.logged), std::string::npos) << log.Errors()[0];
        EXPECT_FALSE(store.HasPendingChanges());
    }
    EXPECT_EQ(store.GetFloat("volume"), 0.75f);
    EXPECT_EQ(store.GetString("name"), "Ace");
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"name", "volume"}));
}

TEST_F(PreferenceStoreTest, AnInMemoryStoreSavesNothingAndAlwaysSucceeds) {
    PreferenceStore store = PreferenceStore::InMemory();
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.File().empty());
    store.SetInt("coins", 1);
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(store.GetInt("coins"), 1);
    ExpectNoErrors();
}

TEST_F(PreferenceStoreTest, AMovedFromStoreRefusesEverythingQuietly) {
    PreferenceStore store = PreferenceStore::InMemory();
    store.SetInt("coins", 1);
    PreferenceStore taken = std::move(store);
    EXPECT_EQ(taken.GetInt("coins"), 1);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is tested
    EXPECT_FALSE(store.SetInt("coins", 2));
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_EQ(taken.GetInt("coins"), 1);
}

} // namespace
