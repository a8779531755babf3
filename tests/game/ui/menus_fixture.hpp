#pragma once
// The racer's menus from their real template on a headless engine, over a stand-in for
// the race below them (three worlds, the second locked at 5000 coins; three bets, the last in the
// locked world), driven by clicks and keys through the interface test driver.

#include "engine/core/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/ui_test_driver.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/session/configurations.hpp"
#include "game/ui/exit_panel.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/game_modules.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lanefire::test {

/// The path of an object of the menus (below their root).
inline std::string Under(std::string_view path) {
    return std::string("UIManager/").append(path);
}

/// Records what the menus ask of the race.
struct FakeRace final : game::RaceFrontEnd {
    std::vector<game::MenuWorld> worlds = {
        {"Sunny Coast", 0, false}, {"Desert Dusk", 5000, true}, {"Night City", 0, false}};
    std::int32_t world = 0;
    game::GameMode mode = game::GameMode::Single;
    int runsStarted = 0;
    int checkpoints = 0;
    bool paused = false;

    /// The catalogue's starting records: levels 1 to 5 of at most 6; the second car costs
    /// 2000 coins.
    std::array<game::PlayerCustomizeData, 2> starts = [] {
        std::array<game::PlayerCustomizeData, 2> cars;
        for (std::size_t i = 0; i < cars.size(); ++i) {
            game::PlayerCustomizeData& d = cars[i];
            d.carId = static_cast<game::CarID>(i);
            d.acceleration = 1, d.speed = 2, d.resistance = 3, d.nitroSpeed = 4, d.grip = 5;
            d.maxAcceleration = d.maxSpeed = d.maxResistance = d.maxNitroSpeed = d.maxGrip = 6;
        }
        return cars;
    }();
    std::int32_t selectedCar = 0;

    /// The catalogue as the profile reads it.
    std::vector<game::CatalogueCar> Catalogue() const {
        return {{&starts[0], "Hatchback", 0}, {&starts[1], "Compact", 2000}};
    }
    std::int32_t CarCount() const override { return 2; }
    game::MenuCar Car(std::int32_t index) const override {
        game::MenuCar car;
        if (index < 0 || index > 1)
            return car;
        const auto i = static_cast<std::size_t>(index);
        car.id = starts[i].carId;
        car.start = &starts[i];
        car.name = index == 0 ? "Hatchback" : "Compact";
        car.cost = index == 0 ? 0 : 2000;
        const auto& list = game::PlayerDataPersistant::Instance().CarList();
        const auto found = list.find(car.id);
        const game::PlayerCustomizeData& d = found != list.end() ? found->second : starts[i];
        car.owned = d.owned || car.cost == 0;
        car.levels = {d.acceleration, d.speed, d.resistance, d.nitroSpeed, d.grip};
        car.maxima = {d.maxAcceleration, d.maxSpeed, d.maxResistance, d.maxNitroSpeed, d.maxGrip};
        return car;
    }
    void SetSelectedCar(std::int32_t index) override { selectedCar = index; }
    std::array<std::int32_t, 5> dailyRewards = {100, 200, 300, 400, 1000};
    std::int32_t DailyReward(std::int32_t day) const override {
        return day >= 0 && day < 5 ? dailyRewards[static_cast<std::size_t>(day)] : 0;
    }
    std::int32_t WorldCount() const override { return static_cast<std::int32_t>(worlds.size()); }
    game::MenuWorld World(std::int32_t i) const override {
        return worlds[static_cast<std::size_t>(i)];
    }
    /// The bets: the third is raced in the locked world.
    std::vector<game::MenuBet> bets = {
        {"Rookie", 100, 1, 2, 0}, {"Street", 250, 2, 2, 2}, {"Pro", 500, 3, 3, 1}};
    std::int32_t BetCount() const override { return static_cast<std::int32_t>(bets.size()); }
    game::MenuBet Bet(std::int32_t i) const override {
        return i >= 0 && i < BetCount() ? bets[static_cast<std::size_t>(i)] : game::MenuBet{};
    }
    std::int32_t CurrentWorld() const override { return world; }
    void SetCurrentWorld(std::int32_t w) override { world = w; }
    void SetRunMode(game::GameMode m) override { mode = m; }
    bool StartRun(std::string&) override {
        ++runsStarted;
        return true;
    }
    void SetRunPaused(bool value) override { paused = value; }
    void CheckpointPassed() override { ++checkpoints; }
};

class MenusTest : public EngineTest {
protected:
    GameModules modules{engine};
    FakeRace race;
    engine::UiTestDriver ui{engine, [this] { Step(); }};
    game::UIManager* manager = nullptr;

    MenusTest() {
        game::Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
        game::ExitPanel::Instance = {};
        engine.SetService<game::RaceFrontEnd>(&race);
        const std::vector<game::CatalogueCar> catalogue = race.Catalogue();
        game::PlayerDataPersistant::Instance().Load(catalogue, {});
    }
    ~MenusTest() override {
        engine.Shutdown();
        engine.SetService<game::RaceFrontEnd>(nullptr);
        game::ExitPanel::Instance = {};
        game::PlayerDataPersistant::ResetInstance();
        game::Configurations::SetInstance(nullptr);
    }

    /// Builds the menus and lets them come up (the screens focus their default a frame
    /// after they show).
    void Open() {
        engine::SceneObject* root = engine::CopyTemplate(engine, "templates/ui/RacerMenus");
        ASSERT_NE(root, nullptr);
        root->SetName("UIManager");
        manager = root->FindComponent<game::UIManager>();
        ASSERT_NE(manager, nullptr);
        Step(3);
    }

    /// Clicks each of `paths` (below UIManager/), a few frames apart.
    void ClickAll(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            ASSERT_TRUE(ui.Click(Under(path))) << path;
            Step(2);
        }
    }

    bool Shows(const std::string& path) {
        const engine::SceneObject* object = engine.Find(Under(path));
        if (!object)
            object = engine.Find(path);
        return object && object->ActiveInHierarchy();
    }
};

// Paths of the template's screens.
inline const std::string kLanding = "Menus/BelowBanner/Screens/LandingPage";
inline const std::string kGarage = "Menus/BelowBanner/Screens/Garage/Controls";
inline const std::string kPanels = "Menus/BelowBanner/Screens/MorePanels/Panels";
inline const std::string kPopups = "PopupCanvas/Popups";

} // namespace lanefire::test
