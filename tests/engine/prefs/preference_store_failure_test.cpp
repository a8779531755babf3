// The preference store when the disk does not cooperate: failed saves that stay pending
// and heal, files that are not ours moved aside, folders that cannot be used.

#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS", with "-N" after it when `numbered` allows.
bool IsDatedCopy(std::string_view name, bool numbered) {
    constexpr std::string_view kPrefix = "prefs.sqlite3.corrupt-";
    if (!name.starts_with(kPrefix))
        return false;
    name.remove_prefix(kPrefix.size());
    // Takes n digits off the front of name, or leaves name as it was when they are not there. It
    // works on the outer variable, so each call starts where the last one stopped.
    const auto digits = [&](std::size_t n) {
        if (name.size() < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (name[i] < '0' || name[i] > '9')
                return false;
        name.remove_prefix(n);
        return true;
    };
    if (!digits(8) || name.empty() || name.front() != '-')
        return false;
    name.remove_prefix(1);
    if (!digits(6))
        return false;
    // A name that ends after the time is a dated copy whether or not numbers are allowed.
    if (name.empty())
        return true;
    // The size check refuses a lone "-" at the end, which would otherwise pass below as zero
    // digits.
    if (!numbered || name.front() != '-' || name.size() < 2)
        return false;
    name.remove_prefix(1);
    // All that is left must be digits: "-2" is accepted, while "-wal" is not, so companion files
    // are not counted as copies.
    return digits(name.size());
}

using engine::PreferenceStore;
using lanefire::test::RawDatabase;
using lanefire::test::ReadBytes;
using lanefire::test::ScratchFolder;
using lanefire::test::WriteBytes;
using ::testing::HasSubstr;

// GoogleTest builds a new fixture for each test, so log lines and files do not carry over from one
// test to the next. Within a test the log keeps growing, which is why it is cleared just before a
// step whose lines are counted.
class PreferenceFailureTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    ScratchFolder folder;

    PreferenceStore Reopen() { return PreferenceStore::Open(folder.Path()); }

    // A store on disk holding coins=1, then an unsaved write of coins=2 and gems=7.
    PreferenceStore StoreWithPendingChanges() {
        // The first save puts coins=1 and the name on disk. A later read of coins=2 from the file
        // therefore proves that the retried save landed, and "Ace" proves that it did not drop a
        // key left unchanged since.
        PreferenceStore store = Reopen();
        store.SetInt("coins", 1);
        store.SetString("name", "Ace");
        EXPECT_TRUE(store.Save());
        store.SetInt("coins", 2);
        store.SetInt("gems", 7);
        return store;
    }

    // Whatever the fault did, the values are still readable and pending; once the fault is
    // gone a save succeeds and the file holds everything.
    void ExpectFailedThenHealed(PreferenceStore& store, const std::function<void()>& removeFault) {
        EXPECT_EQ(store.GetInt("coins"), 2);
        EXPECT_EQ(store.GetInt("gems"), 7);
        EXPECT_TRUE(store.HasPendingChanges());
        EXPECT_FALSE(store.LastError().empty());
        // The fault goes first and the log is cleared after it, so the check for errors at the end
        // sees only the healed save and the reopening.
        removeFault();
        log.Clear();
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(store.Save()) << store.LastError();
        EXPECT_TRUE(store.LastError().empty());
        EXPECT_FALSE(store.HasPendingChanges());
        // A second store reads the file afresh, whereas the first could answer from the values it
        // holds in memory.
        PreferenceStore reopened = Reopen();
        EXPECT_EQ(reopened.GetInt("coins"), 2);
        EXPECT_EQ(reopened.GetInt("gems"), 7);
        EXPECT_EQ(reopened.GetString("name"), "Ace");
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }

    std::vector<std::string> CorruptCopies() const {
        std::vector<std::string> found;
        for (const std::string& name : folder.Entries())
            if (IsDatedCopy(name, true))
                found.push_back(name);
        return found;
    }
};

TEST_F(PreferenceFailureTest, AFileLockedByAnotherProcessFailsTheSaveUntilTheLockGoes) {
    PreferenceStore store = StoreWithPendingChanges();
    auto other = std::make_unique<RawDatabase>(folder.File());
    // BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first
    // statement that needs one.
    ASSERT_TRUE(other->Exec("BEGIN EXCLUSIVE"));
    log.Clear();
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("locked"));
    EXPECT_FALSE(store.Save()); // still locked: still pending
    // Committing ends the transaction, and the reset then closes the other connection. It is held
    // by unique_ptr so that this can happen inside the lambda, before the helper saves again.
    ExpectFailedThenHealed(store, [&] {
        other->Exec("COMMIT");
        other.reset();
    });
}

TEST_F(PreferenceFailureTest, ADirectoryInPlaceOfTheFileFailsTheSaveUntilTheFileIsBack) {
    PreferenceStore store = StoreWithPendingChanges();
    const std::filesystem::path aside = folder.Path() / "moved-by-hand";
    // The real database is kept under another name, so that it can be put back with coins=1 still
    // in it.
    std::filesystem::rename(folder.File(), aside);
    std::filesystem::create_directory(folder.File());
    log.Clear();
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File())); // never moved aside or removed
    // The empty directory has to go first, because a file cannot be renamed over a directory.
    ExpectFailedThenHealed(store, [&] {
        std::filesystem::remove(folder.File());
        std::filesystem::rename(aside, folder.File());
    });
}

TEST_F(PreferenceFailureTest, AReadOnlyFolderFailsTheSaveUntilItIsWritableAgain) {
    PreferenceStore store = StoreWithPendingChanges();
    // Without write permission on the folder, no file can be created in it, and SQLite keeps its
    // journal beside the database.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
    if (access(folder.Path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "permissions do not bind this user (root); the lock and directory "
                        "cases cover failed saves";
    log.Clear();
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Errors().size(), 1u);
    ExpectFailedThenHealed(store, [&] {
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    });
}

TEST_F(PreferenceFailureTest, AFolderThatCannotBeCreatedGivesAStoreInMemoryWhoseSavesFail) {
    // A plain file stands where a parent folder is needed, so creating the folder fails for root
    // too, unlike a permission fault.
    WriteBytes(folder.Path() / "a-file", "not a folder");
    PreferenceStore store = PreferenceStore::Open(folder.Path() / "a-file" / "Lanefire");
    EXPECT_FALSE(store.IsPersistent());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("cannot create the data folder"));
    // The game goes on: writes are taken and read back this session.
    EXPECT_TRUE(store.SetInt("coins", 3));
    EXPECT_EQ(store.GetInt("coins"), 3);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.LastError().empty());
    // Still the single line from opening: the two failed saves set LastError but add nothing to
    // the log.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PreferenceFailureTest, NoDataFolderAtAllGivesAStoreInMemory) {
    PreferenceStore store = PreferenceStore::Open({});
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(store.SetInt("coins", 3));
    EXPECT_FALSE(store.Save());
}

// One kind of bad file. make puts it into an empty scratch folder before the store under test is
// opened there.
struct NotOurs {
    const char* name;
    std::function<void(const ScratchFolder&)> make;
};

void MakeForeignDatabase(const ScratchFolder& f, const std::string& sql) {
    RawDatabase db(f.File());
    db.Exec(sql);
}

TEST_F(PreferenceFailureTest, AFileThatIsNotOurStoreIsMovedAsideAndAFreshStoreStarts) {
    const NotOurs cases[] = {
        {"garbage bytes",
         [](const ScratchFolder& f) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(4096, '\0');
             for (char& b : bytes)
                 b = static_cast<char>(random());
             WriteBytes(f.File(), bytes);
         }},
        {"garbage with a write-ahead log beside it",
         [](const ScratchFolder& f) {
             WriteBytes(f.File(), std::string(100, 'x'));
             // SQLite names its write-ahead log by adding -wal to the database name, so this file
             // belongs to the bad database and must move with it.
             WriteBytes(f.Path() / "prefs.sqlite3-wal", std::string(100, 'y'));
         }},
        {"another program's database",
         [](const ScratchFolder& f) {
             MakeForeignDatabase(f, "CREATE TABLE scores(name TEXT, points INTEGER);"
                                    "INSERT INTO scores VALUES('x', 1)");
         }},
        {"another program's table named like ours",
         [](const ScratchFolder& f) {
             // The table name alone is not enough to make the file ours.
             MakeForeignDatabase(f, "CREATE TABLE prefs(key TEXT, kind INTEGER, value)");
         }},
        {"our marker with a schema version from the future",
         [](const ScratchFolder& f) {
             MakeForeignDatabase(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER, "
                                    "value); PRAGMA application_id=1280198224; "
                                    "PRAGMA user_version=99");
         }},
        {"our marker without our table",
         [](const ScratchFolder& f) {
             // Marker and version alone are not enough either: the prefs table must be there.
             MakeForeignDatabase(f, "CREATE TABLE other(x); PRAGMA application_id=1280198224; "
                                    "PRAGMA user_version=1");
         }},
        {"our store with damaged pages",
         [](const ScratchFolder& f) {
             {
                 // The inner scope ends the store's life before its file is read and damaged
                 // below.
                 PreferenceStore store = PreferenceStore::Open(f.Path());
                 // 2000 values of 40 bytes make at least 80,000 bytes, well past the range that is
                 // overwritten.
                 for (int i = 0; i < 2000; ++i)
                     store.SetString("key." + std::to_string(i), std::string(40, 'v'));
                 ASSERT_TRUE(store.Save());
             }
             std::string bytes = ReadBytes(f.File());
             ASSERT_GT(bytes.size(), 40000u);
             // Spoils bytes 8192 to 39999 and leaves the start of the file, with the SQLite
             // header, intact. The file still looks like a database, so the damage has to be found
             // further in. The size check above keeps the loop inside the string.
             for (std::size_t i = 8192; i < 40000; ++i)
                 bytes[i] = static_cast<char>(i * 131);
             WriteBytes(f.File(), bytes);
         }},
    };
    for (const NotOurs& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder f;
        c.make(f);
        // Read before the store opens, because opening moves the file away.
        const std::string original = ReadBytes(f.File());
        const bool hadLog = std::filesystem::exists(f.Path() / "prefs.sqlite3-wal");
        // Making the damaged store opens and saves a real one, so lines from that step must not
        // count.
        log.Clear();
        {
            PreferenceStore store = PreferenceStore::Open(f.Path());
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_TRUE(store.Keys().empty());
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_THAT(log.Errors()[0], HasSubstr("moved it to prefs.sqlite3.corrupt-"));
            store.SetInt("coins", 4);
            EXPECT_TRUE(store.Save()) << store.LastError();
        }
        // The evidence is kept whole under a dated name, companions included.
        std::string moved;
        // Numbers are not allowed here: one bad file in a new folder needs no suffix. The strict
        // match also skips the -wal companion, which is checked by its own name below.
        for (const std::string& name : f.Entries())
            if (IsDatedCopy(name, false))
                moved = name;
        ASSERT_FALSE(moved.empty());
        EXPECT_EQ(ReadBytes(f.Path() / moved), original);
        EXPECT_EQ(std::filesystem::exists(f.Path() / (moved + "-wal")), hadLog);
        log.Clear();
        // Opening once more shows that the new file is accepted as ours and is not moved aside in
        // turn.
        PreferenceStore fresh = PreferenceStore::Open(f.Path());
        EXPECT_EQ(fresh.GetInt("coins"), 4);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

TEST_F(PreferenceFailureTest, TwoBadFilesInOneSecondKeepBothCopies) {
    WriteBytes(folder.File(), "first bad file, long enough to be read as a header.....");
    // The returned store is dropped at the end of the statement, so it is gone before the next bad
    // file is written over the fresh one.
    Reopen();
    WriteBytes(folder.File(), "second bad file, long enough to be read as a header....");
    Reopen();
    const std::vector<std::string> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 2u);
    // Compares the copies only with each other, so it does not matter which name came first. The
    // test also holds if the clock ticks between the two openings, as the names then differ by
    // their time.
    EXPECT_NE(ReadBytes(folder.Path() / copies[0]), ReadBytes(folder.Path() / copies[1]));
}

TEST_F(PreferenceFailureTest, AFileLostOrSpoiledWhileTheGameRunsIsRewrittenWithEveryValue) {
    const std::pair<const char*, std::function<void(const ScratchFolder&)>> cases[] = {
        {"deleted", [](const ScratchFolder& f) { std::filesystem::remove(f.File()); }},
        {"overwritten with garbage",
         [](const ScratchFolder& f) { WriteBytes(f.File(), std::string(2048, '\x5a')); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        ScratchFolder f;
        PreferenceStore store = PreferenceStore::Open(f.Path());
        store.SetInt("coins", 1);
        store.SetString("name", "Ace");
        ASSERT_TRUE(store.Save());
        // The store is still open here and believes that "name" is already saved.
        spoil(f);
        store.SetInt("coins", 2); // only this key is dirty
        // Writing only the dirty key would lose "name", so the save has to put back every value
        // held in memory.
        ASSERT_TRUE(store.Save()) << store.LastError();
        log.Clear();
        PreferenceStore reopened = PreferenceStore::Open(f.Path());
        EXPECT_EQ(reopened.GetInt("coins"), 2);
        EXPECT_EQ(reopened.GetString("name"), "Ace");
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

TEST_F(PreferenceFailureTest, RowsThatBreakTheFormatAreLeftOutOneLineEachAndTheRestLoads) {
    {
        PreferenceStore store = Reopen();
        store.SetInt("good", 1);
        ASSERT_TRUE(store.Save());
    }
    {
        RawDatabase db(folder.File());
        // Kind 1 is an int, 2 a float and 3 a string. 1099511627776 is 2 to the 40th, too big for
        // 32 bits; x'41' is a blob and not text; and C0 AF is not valid UTF-8. Six of the seven
        // rows are bad, which gives the count of six below.
        db.Exec("INSERT INTO prefs VALUES('big', 1, 1099511627776);"
                "INSERT INTO prefs VALUES('text-as-int', 1, 'seven');"
                "INSERT INTO prefs VALUES('float-too-big', 2, 1e300);"
                "INSERT INTO prefs VALUES('unknown-kind', 9, 1);"
                "INSERT INTO prefs VALUES('blob-string', 3, x'41');"
                "INSERT INTO prefs VALUES('bad-utf8', 3, CAST(x'C0AF' AS TEXT));"
                "INSERT INTO prefs VALUES('whole-float', 2, 3)");
    }
    log.Clear();
    PreferenceStore store = Reopen();
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(log.Errors().size(), 6u);
    // Bad rows cost only themselves; the file as a whole is still ours and stays in place.
    EXPECT_TRUE(CorruptCopies().empty());
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"good", "whole-float"}));
    EXPECT_EQ(store.GetFloat("whole-float"), 3.0f); // an integer in a float row still reads

    // Deleting a key whose row did not load removes the row too.
    for (const char* key :
         {"big", "text-as-int", "float-too-big", "unknown-kind", "blob-string", "bad-utf8"})
        store.DeleteKey(key);
    // These keys were never loaded, yet their deletion must reach the file. A row left behind
    // would be reported again at the next opening.
    ASSERT_TRUE(store.Save());
    log.Clear();
    Reopen();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(PreferenceFailureTest, AFileLockedWhenTheGameStartsStillLoads) {
    {
        PreferenceStore store = Reopen();
        store.SetInt("coins", 9);
        ASSERT_TRUE(store.Save());
    }
    RawDatabase other(folder.File());
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    PreferenceStore store = Reopen();
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("coins"), 9);
    // A locked file must not be taken for a damaged one and moved away from the process that is
    // using it.
    EXPECT_TRUE(CorruptCopies().empty());
    // Comes last, so the lock is held through the opening and all the checks.
    other.Exec("COMMIT");
}

} // namespace
