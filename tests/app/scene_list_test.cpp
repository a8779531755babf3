// The scene list as a player meets it: --list-scenes shows every scene with whether its
// file is there, and a name off the list gets the closest names and where to see them all.

#include "app/scene_list.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using lanefire::test::ScratchFolder;

// An assets folder whose list names five scenes, two of them without their file.
class SceneListTest : public ::testing::Test {
protected:
    // Has to be declared before listFile, which is built from its path; members are initialised in
    // the order of their declaration.
    ScratchFolder assets;
    std::filesystem::path listFile = assets.Path() / "scenes" / "scenes.json";

    // The folder is made first because an ofstream creates a file but not the folders above it.
    // The list puts Stunt 10 before Stunt 2 on purpose for the ordering test. Both streams are
    // temporaries, closed at the end of their statement, so the files are complete when a test
    // reads them.
    SceneListTest() {
        std::filesystem::create_directories(assets.Path() / "scenes");
        std::ofstream(listFile) << R"({"scenes": {"Stunt 10": "stunt_10.json",
            "Stunt 2": "stunt_02.json", "Racer": "Racer.json", "Garage": "Garage.json",
            "TrackDemo": "TrackDemo.json", "Loading": "Loading.json"}})";
        // Four files for six names: Stunt 10 and Garage are left without one.
        for (const char* file : {"stunt_02.json", "Racer.json", "TrackDemo.json", "Loading.json"})
            std::ofstream(assets.Path() / "scenes" / file) << R"({"objects": []})";
    }

    // Returns what a successful listing prints. The stream is closed before the text is copied, as
    // the buffer and its size are not settled until then.
    std::string Listed() {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        EXPECT_EQ(app::ListScenes(assets.Path(), out, stderr), 0);
        std::fclose(out);
        std::string listed(text, size);
        std::free(text);
        return listed;
    }
};

// Numbers within names count as numbers: compared letter by letter, "Stunt 10" would come before
// "Stunt 2", as '1' is less than '2'. The file column starts two spaces after the longest name,
// TrackDemo. A missing file is marked and counted but does not make the listing fail.
TEST_F(SceneListTest, ListsEverySceneInCountingOrderWithItsFile) {
    EXPECT_EQ(Listed(), "Scenes of " + listFile.string() +
                            " (--scene NAME starts in one):\n"
                            "  Garage     Garage.json  (missing)\n"
                            "  Loading    Loading.json  (default)\n"
                            "  Racer      Racer.json\n"
                            "  Stunt 2    stunt_02.json\n"
                            "  Stunt 10   stunt_10.json  (missing)\n"
                            "  TrackDemo  TrackDemo.json\n"
                            "6 scenes, 2 of them without their file.\n");
}

// Without the list there is nothing to show, so the result is 1 and the error stream names the
// path that was looked for.
TEST_F(SceneListTest, AMissingListIsAFailure) {
    std::filesystem::remove(listFile);
    engine::LogCapture log;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    EXPECT_EQ(app::ListScenes(assets.Path(), stdout, err), 1);
    std::fclose(err);
    const std::string said(text, size);
    std::free(text);
    EXPECT_NE(said.find(listFile.string()), std::string::npos) << said;
}

TEST_F(SceneListTest, AnUnknownNameGetsTheClosestNames) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    const engine::SceneManager scenes(engine, listFile);
    // The rows differ from a real name in one way each: letter case, a dropped letter, the start
    // of two names, the start of one. Where two names fit, they are offered in counting order, 2
    // before 10. Nowhere is close to none of the six.
    const struct {
        const char* name;
        const char* suggests; // empty: nothing is close
    } cases[] = {
        {"racer", "did you mean \"Racer\"?"},
        {"Racr", "did you mean \"Racer\"?"},
        {"stunt", "did you mean \"Stunt 2\" or \"Stunt 10\"?"},
        {"Track", "did you mean \"TrackDemo\"?"},
        {"Nowhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = app::UnknownSceneMessage(c.name, scenes, listFile);
        EXPECT_NE(message.find("no scene \"" + std::string(c.name) + "\" in " + listFile.string()),
                  std::string::npos)
            << message;
        // The count covers the whole list, including the two scenes whose files are missing.
        EXPECT_NE(message.find("lanefire --list-scenes shows all 6"), std::string::npos) << message;
        // An empty string begins with its terminating zero, so this is false for the row without a
        // suggestion. That row then requires that the phrase is absent altogether.
        if (*c.suggests)
            EXPECT_NE(message.find(c.suggests), std::string::npos) << message;
        else
            EXPECT_EQ(message.find("did you mean"), std::string::npos) << message;
    }
}

} // namespace
