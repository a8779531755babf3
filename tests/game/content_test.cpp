// The game's content loads cleanly: every scene of the scene list whose file is there and
// every template, with the game's components registered and the game's modules running, gives
// no error line. A typo in a component or field name, a bad value or a broken reference in
// any of them fails here instead of as one line in a run that still ends well.

#include "engine/core/calendar.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template_library.hpp"
#include "engine/services/local_advertising.hpp"
#include "engine/services/local_game_services.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/services/play_game_center_manager.hpp"
#include "game/services/service_settings.hpp"
#include "game/session/configurations.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/game_modules.hpp"
#include "tests/support/param_name.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lanefire::test::AssetsDir;

struct ContentFile {
    enum class Kind { Scene, Template } kind;
    std::string name; // the scene's name on the list, or the template's name
    friend void PrintTo(const ContentFile& c, std::ostream* os) { *os << c.name; }
};

// The scene list as the scene manager reads it (a stunt level not generated yet has no
// file and is left out), then every template file.
std::vector<ContentFile> ContentFiles() {
    std::vector<ContentFile> files;
    {
        engine::LogCapture quiet; // a bad list fails SceneListReadsCleanly, not here
        engine::ManualClock clock;
        engine::Engine engine(clock);
        const engine::SceneManager list(engine, AssetsDir() / "scenes/scenes.json");
        for (const std::string& name : list.SceneNames())
            if (fs::is_regular_file(list.SceneFile(name)))
                files.push_back({ContentFile::Kind::Scene, name});
    }
    std::vector<std::string> templates;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(AssetsDir() / "templates", ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            templates.push_back(
                fs::relative(it->path(), AssetsDir()).replace_extension().generic_string());
    std::sort(templates.begin(), templates.end());
    for (std::string& name : templates)
        files.push_back({ContentFile::Kind::Template, std::move(name)});
    return files;
}

// The modules the game's executable runs with, and the platform services its host starts.
class ContentTest : public lanefire::test::EngineTest {
protected:
    lanefire::test::GameModules modules{engine};
    engine::SceneManager& scenes = modules.scenes;
    engine::TemplateLibrary& templates = modules.templates;
    engine::FixedCalendar calendar{{2025, 10, 2, 18, 40, 0}};
    std::unique_ptr<engine::LocalAdvertising> adverts;
    std::unique_ptr<engine::LocalGameServices> services;

    ContentTest() {
        engine.SetService<engine::Calendar>(&calendar);
        game::Configurations::SetInstance(nullptr);
        game::ServiceSettings::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
        game::PlayGameCenterManager::ResetInstance();
        // The platform services as the host starts them, on the settings file; a network
        // that never fails, since its failures are errors of their own (tested apart).
        const game::ServiceSettings& settings = game::ServiceSettings::Instance();
        engine::LocalAdvertisingSettings reliable = settings.localAdverts;
        reliable.startFailureChance = 0.0f;
        reliable.loadFailureChance = 0.0f;
        adverts = std::make_unique<engine::LocalAdvertising>(engine, reliable, 1);
        services = std::make_unique<engine::LocalGameServices>(
            engine, engine::ScoreBook::InMemory(), calendar, settings.localServices,
            settings.gpgsIds.Leaderboards(), settings.gpgsIds.Achievements());
    }
    ~ContentTest() override {
        engine.ReplaceScenes("Empty");
        services.reset();
        adverts.reset();
        engine.SetService<engine::Calendar>(nullptr);
        game::Configurations::SetInstance(nullptr);
        game::ServiceSettings::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
        game::PlayGameCenterManager::ResetInstance();
    }

    void ExpectNoErrorLines(const std::string& what) {
        for (const std::string& line : log.Errors())
            ADD_FAILURE() << what << ": " << line;
    }
};

TEST_F(ContentTest, SceneListReadsCleanly) {
    EXPECT_TRUE(scenes.HasScene("Racer"));
    ExpectNoErrorLines("the scene list");
}

class ContentFileTest : public ContentTest, public ::testing::WithParamInterface<ContentFile> {};

TEST_P(ContentFileTest, LoadsWithoutAnErrorLine) {
    const ContentFile& c = GetParam();
    if (c.kind == ContentFile::Kind::Scene) {
        ASSERT_TRUE(scenes.LoadSceneNow(c.name));
        // Starts and the first steps are where references left unresolved show; a second
        // and a half brings the simulated adverts' banner and interstitial in.
        Step(90);
    } else {
        std::string error;
        EXPECT_NE(templates.Get(c.name, &error), nullptr) << error;
    }
    ExpectNoErrorLines(c.name);
}

INSTANTIATE_TEST_SUITE_P(Content, ContentFileTest, ::testing::ValuesIn(ContentFiles()),
                         [](const auto& info) {
                             const std::string& name = info.param.name;
                             return lanefire::test::ParamName(
                                 info.param.kind == ContentFile::Kind::Scene
                                     ? "Scene_" + name
                                     : "Template_" + name.substr(name.find('/') + 1));
                         });

} // namespace
