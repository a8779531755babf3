// The preference system saves when the application goes to the background and when it
// ends, after the behaviours have written what they keep on those events.

#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::PreferenceStore;
using engine::PreferenceSystem;
using lanefire::test::ScratchFolder;

// Keeps its progress the way the game's profile does: on pause and on quit.
class Profile : public engine::Behaviour {
public:
    int pauses = 0;

protected:
    void OnAppPause(bool paused) override {
        if (!paused)
            return;
        ++pauses;
        Prefs().SetInt("pauses", pauses);
    }
    void OnAppQuit() override { Prefs().SetString("quit", "clean"); }

private:
    PreferenceStore& Prefs() { return *GetEngine().GetService<PreferenceStore>(); }
};

class PreferenceSystemTest : public lanefire::test::EngineTest {
protected:
    ScratchFolder folder;
    PreferenceStore store = PreferenceStore::Open(folder.Path());
    PreferenceSystem system{store};

    void SetUp() override {
        system.Attach(engine);
        Make("Profile").AddComponent<Profile>();
        Step();
    }
    // The engine outlives this fixture's members: it must not keep pointers to them.
    void TearDown() override { system.Detach(engine); }
    // What a second process would read from the file now.
    PreferenceStore OnDisk() { return PreferenceStore::Open(folder.Path()); }
};

TEST_F(PreferenceSystemTest, AttachingMakesTheStoreTheEnginesService) {
    EXPECT_EQ(engine.GetService<PreferenceStore>(), &store);
    system.Detach(engine);
    EXPECT_EQ(engine.GetService<PreferenceStore>(), nullptr);
}

TEST_F(PreferenceSystemTest, GoingToTheBackgroundSavesWhatTheBehavioursWrote) {
    store.SetInt("coins", 40); // written during play, pending
    engine.NotifyAppPause(true);
    EXPECT_FALSE(store.HasPendingChanges());
    PreferenceStore disk = OnDisk();
    EXPECT_EQ(disk.GetInt("coins"), 40);
    EXPECT_EQ(disk.GetInt("pauses"), 1);
    ExpectNoErrors();
}

TEST_F(PreferenceSystemTest, ComingBackDoesNotSave) {
    engine.NotifyAppPause(true);
    engine.NotifyAppPause(false);
    store.SetInt("coins", 5);
    Step();
    EXPECT_FALSE(OnDisk().HasKey("coins"));
    EXPECT_TRUE(store.HasPendingChanges());
}

TEST_F(PreferenceSystemTest, QuittingSavesWhatTheQuitHooksWrote) {
    store.SetInt("coins", 41);
    engine.Shutdown();
    PreferenceStore disk = OnDisk();
    EXPECT_EQ(disk.GetInt("coins"), 41);
    EXPECT_EQ(disk.GetInt("pauses"), 1); // shutting down goes to the background first
    EXPECT_EQ(disk.GetString("quit"), "clean");
    ExpectNoErrors();
}

TEST_F(PreferenceSystemTest, AFailedSaveOnPauseLeavesTheGameRunningAndTheQuitSaveRetries) {
    store.SetInt("coins", 42);
    lanefire::test::RawDatabase other(folder.File());
    ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
    engine.NotifyAppPause(true);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(store.HasPendingChanges());
    other.Exec("COMMIT");
    engine.NotifyAppPause(false);
    Step(3);
    engine.Shutdown();
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(OnDisk().GetInt("coins"), 42);
}

} // namespace
