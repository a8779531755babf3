// Preference archives: the exported text, exact round trips, and archives refused whole.

#include "engine/core/log.hpp"
#include "engine/prefs/preference_archive.hpp"
#include "engine/prefs/preference_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using engine::PreferenceStore;
using lanefire::test::SameValue;
using ::testing::HasSubstr;

// Takes preferences out of a store as JSON text and back in again, checking the text itself, the
// values after a round trip and the state left by a refused import. In-memory stores serve where
// only values matter, and a scratch folder is used where the import must also reach the disk. The
// refused archives are rows of a table, each run against a store that already holds one saved
// value.
TEST(PreferenceArchiveTest, TheExportedTextIsTheDocumentedFormat) {
    PreferenceStore store = PreferenceStore::InMemory();
    // Keys are set out of order here but come out sorted: coins, far, name, volume. 0.8f must
    // print as 0.8, the shortest digits that give the same float, and not as the longer digits of
    // its double value.
    store.SetFloat("volume", 0.8f);
    store.SetInt("coins", 250);
    store.SetString("name", "Ace \"1\"");
    // JSON has no number for infinity, so it is exported as the text "inf".
    store.SetFloat("far", std::numeric_limits<float>::infinity());
    EXPECT_EQ(engine::ExportPreferences(store), R"({
  "format": "lanefire-prefs",
  "version": 1,
  "values": {
    "coins": {
      "int": 250
    },
    "far": {
      "float": "inf"
    },
    "name": {
      "string": "Ace \"1\""
    },
    "volume": {
      "float": 0.8
    }
  }
}
)");
}

TEST(PreferenceArchiveTest, ExportThenImportGivesBackEveryValueBitForBit) {
    using LF = std::numeric_limits<float>;
    PreferenceStore source = PreferenceStore::InMemory();
    source.SetInt("int.min", std::numeric_limits<std::int32_t>::min());
    source.SetInt("int.max", std::numeric_limits<std::int32_t>::max());
    // Floats whose shortest digits are long, tiny or at the edge of the range.
    const float floats[] = {
        0.1f,      -0.0f,           1.0f / 3.0f, LF::max(),     LF::lowest(), LF::denorm_min(),
        LF::min(), -LF::infinity(), 16777217.0f, 3.4028233e38f, 1e-30f,       123456.789f};
    // Keys run from float.0 to float.11. The literal 16777217.0f is already stored as 16777216,
    // because a float has 24 bits of precision, so the round trip is judged on the rounded value.
    for (std::size_t i = 0; i < std::size(floats); ++i)
        source.SetFloat("float." + std::to_string(i), floats[i]);
    // The length is passed because the text holds a NUL: without it the string would end after 24
    // bytes. The snowman takes three bytes in UTF-8, which brings the total to 33, so the number
    // must change with the text.
    source.SetString("text", std::string("tab\there, newline\n, NUL \0 and ☃", 33));
    // The slash, tilde and quote in the key need escaping in a JSON pointer or in JSON text, and
    // the empty value must come back as a string that is present, not as a missing key.
    source.SetString("key/with~pointer\"chars", "");

    PreferenceStore target = PreferenceStore::InMemory();
    target.SetInt("old", 1); // replaced, not merged
    std::string error;
    ASSERT_TRUE(engine::ImportPreferences(target, engine::ExportPreferences(source), error))
        << error;
    EXPECT_EQ(target.Keys(), source.Keys());
    for (const std::string& key : source.Keys()) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(SameValue(*target.Get(key), *source.Get(key)))
            << lanefire::test::Describe(*target.Get(key));
    }
}

TEST(PreferenceArchiveTest, AGoodImportReplacesEveryValueOnDiskInOneSave) {
    lanefire::test::ScratchFolder folder;
    {
        PreferenceStore store = PreferenceStore::Open(folder.Path());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Save());
        std::string error;
        ASSERT_TRUE(engine::ImportPreferences(store,
                                              R"({"format": "lanefire-prefs", "version": 1,
                "values": {"b": {"string": "two"}, "c": {"float": 2.5}}})",
                                              error))
            << error;
        // No Save follows the import in this test, so the import itself must have written the new
        // values.
        EXPECT_FALSE(store.HasPendingChanges());
    }
    PreferenceStore store = PreferenceStore::Open(folder.Path());
    // Read through a second store after the first has gone out of scope, so these values come from
    // the file. Key "a" is gone and "b" has changed from an int to a string.
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(store.GetString("b"), "two");
    EXPECT_EQ(store.GetFloat("c"), 2.5f);
}

struct BadArchive {
    const char* name;
    std::string text;
    const char* where; // the JSON pointer or phrase the error must name
};

// Wraps the values in a valid format and version, so the only fault is the one inside them.
// WithValues("[]") ends in "values": []}.
std::string WithValues(const std::string& values) {
    return R"({"format": "lanefire-prefs", "version": 1, "values": )" + values + "}";
}

TEST(PreferenceArchiveTest, ABadArchiveIsRefusedWholeWithTheFaultNamedAndNothingChanged) {
    // The int rows lie one step outside the 32-bit range on either side. The row with "ok" puts a
    // good entry in front of the bad one, to show that it is not kept. In the last row the pointer
    // writes "/" as ~1 and "~" as ~0, so the key a/b~c is named as a~1b~0c.
    const BadArchive cases[] = {
        {"not JSON", "{\"format\": ", "not JSON"},
        {"not UTF-8", WithValues("{\"k\": {\"string\": \"\xff\"}}"), "not JSON"},
        {"not an object", "[1, 2]", "expected an object"},
        {"another format", R"({"format": "other", "version": 1, "values": {}})", "/format"},
        {"no format", R"({"version": 1, "values": {}})", "/format"},
        {"a later version", R"({"format": "lanefire-prefs", "version": 2, "values": {}})",
         "/version"},
        {"a version as text", R"({"format": "lanefire-prefs", "version": "1", "values": {}})",
         "/version"},
        {"no values", R"({"format": "lanefire-prefs", "version": 1})", "/values"},
        {"values not an object", WithValues("[]"), "/values"},
        {"an unknown member", R"({"format": "lanefire-prefs", "version": 1, "values": {},
                                  "extra": 1})",
         "/extra"},
        {"an entry that is no object", WithValues(R"({"ok": {"int": 1}, "k": 5})"), "/values/k"},
        {"an entry of two kinds", WithValues(R"({"k": {"int": 1, "float": 1}})"), "/values/k"},
        {"an empty entry", WithValues(R"({"k": {}})"), "/values/k"},
        {"an unknown kind", WithValues(R"({"k": {"bool": true}})"), "/values/k/bool"},
        {"an int above 32 bits", WithValues(R"({"k": {"int": 2147483648}})"), "/values/k/int"},
        {"an int below 32 bits", WithValues(R"({"k": {"int": -2147483649}})"), "/values/k/int"},
        {"an int with a fraction", WithValues(R"({"k": {"int": 1.5}})"), "/values/k/int"},
        {"an int as text", WithValues(R"({"k": {"int": "1"}})"), "/values/k/int"},
        {"a float beyond its range", WithValues(R"({"k": {"float": 1e39}})"), "/values/k/float"},
        {"a NaN float", WithValues(R"({"k": {"float": "nan"}})"), "/values/k/float"},
        {"a null float", WithValues(R"({"k": {"float": null}})"), "/values/k/float"},
        {"a string that is a number", WithValues(R"({"k": {"string": 5}})"), "/values/k/string"},
        {"an empty key", WithValues(R"({"": {"int": 1}})"), "empty key"},
        {"a pointer-escaped key", WithValues(R"({"a/b~c": {"int": "x"}})"), "/values/a~1b~0c/int"},
    };
    for (const BadArchive& c : cases) {
        SCOPED_TRACE(c.name);
        PreferenceStore store = PreferenceStore::InMemory();
        store.SetInt("coins", 7);
        // Leaves nothing pending, so a pending change at the end could only come from the refused
        // import.
        store.Save();
        engine::LogCapture log;
        std::string error;
        EXPECT_FALSE(engine::ImportPreferences(store, c.text, error));
        EXPECT_THAT(error, HasSubstr(c.where));
        EXPECT_EQ(store.Keys(), std::vector<std::string>{"coins"});
        EXPECT_EQ(store.GetInt("coins"), 7);
        EXPECT_FALSE(store.HasPendingChanges());
    }
}

} // namespace
