/*
 * Describes the game's configuration for loading by field name, keeps one shared copy of it and
 * gives checked access to its worlds and bets. Instance() loads the asset on first use and stores
 * a blank object if that fails, so callers get a reference in either case. Worlds and bets are
 * identified by their position in their lists, and the editing methods change the world list in
 * place.
 */
#include "game/session/configurations.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"

namespace game {

void WorldBetInfo::Describe(engine::TypeBuilder& b) {
    b.Field<&WorldBetInfo::title>("title");
    b.Field<&WorldBetInfo::betPrice>("betPrice");
    b.Field<&WorldBetInfo::distance>("distance");
    b.Field<&WorldBetInfo::playerCount>("playerCount");
    b.Field<&WorldBetInfo::worldId>("worldId");
}

void Configurations::WorldInfo::Describe(engine::TypeBuilder& b) {
    b.Field<&WorldInfo::worldName>("worldName");
    b.Field<&WorldInfo::coinsNeededToUnlock>("coinsNeededToUnlock");
    b.Field<&WorldInfo::worldIcon>("worldIcon");
    b.Field<&WorldInfo::skyboxMat>("skyboxMat");
    b.Field<&WorldInfo::inGameMusic>("inGameMusic");
    b.Field<&WorldInfo::trackInfo>("trackInfo");
}

void Configurations::Describe(engine::TypeBuilder& b) {
    b.Name("Configurations");
    b.Field<&Configurations::bets>("bets");
    b.Field<&Configurations::worldInfo>("worldInfo");
    b.Field<&Configurations::dailyRewardPrices>("dailyRewardPrices");
}

Configurations& Configurations::Instance() {
    if (instance)
        return *instance;
    engine::Engine* engine = engine::Engine::Current();
    auto* resources = engine ? engine->GetService<engine::Resources>() : nullptr;
    if (resources)
        instance = resources->Load<Configurations>(kResourceName);
    else
        engine::log::Error("Configurations: no resources to load \"{}\" from", assetName);
    if (!instance) {
        // Resources already said why it did not load; the game goes on with no worlds.
        instance = std::make_shared<Configurations>();
    }
    return *instance;
}

void Configurations::SetInstance(std::shared_ptr<Configurations> configuration) {
    instance = std::move(configuration);
}

// Not a plain getter: on an empty list it adds a world, which is why it is not const. Code that
// goes on to use worldInfo[0] has to call it first, as GameCore::CurrentWorldInfo() does.
std::int32_t Configurations::WorldCount() {
    if (worldInfo.empty())
        worldInfo.emplace_back();
    return static_cast<std::int32_t>(worldInfo.size());
}

void Configurations::SetWorldCount(std::int32_t n) {
    // A request above the limit is dropped whole, not cut down to it: with 3 worlds, a request for
    // 12 leaves 3, while one for 5 appends 2.
    if (n > MAX_WORLDS)
        return;
    while (static_cast<std::int32_t>(worldInfo.size()) < n)
        worldInfo.emplace_back();
}

void Configurations::RemoveAtIndex(std::int32_t i) {
    if (i < 0 || i >= static_cast<std::int32_t>(worldInfo.size())) {
        engine::log::Error("Configurations: no world {} to remove ({} worlds)", i,
                           worldInfo.size());
        return;
    }
    // Later worlds move down one place and so change their id: after world 1 is removed, the
    // former world 2 answers to 1.
    worldInfo.erase(worldInfo.begin() + i);
}

const Configurations::WorldInfo* Configurations::World(std::int32_t id) const {
    if (id < 0 || id >= static_cast<std::int32_t>(worldInfo.size())) {
        engine::log::Error("Configurations: no world {} ({} worlds)", id, worldInfo.size());
        return nullptr;
    }
    // The pointer leads into the vector, so adding or removing worlds can leave it dangling.
    return &worldInfo[static_cast<std::size_t>(id)];
}

const WorldBetInfo* Configurations::Bet(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(bets.size())) {
        engine::log::Error("Configurations: no bet {} ({} bets)", index, bets.size());
        return nullptr;
    }
    return &bets[static_cast<std::size_t>(index)];
}

// Also the initializer of WorldInfo::trackInfo, so a world appended by WorldCount() or
// SetWorldCount() starts with one track piece and one stage.
Configurations::TrackData Configurations::FillDefaultValues() {
    TrackData data;
    data.worldBlockID = EndlessTrack::TrackID::WORLD_CHUNK_1;
    EndlessTrack::TrackData piece;
    piece.trackStartID = EndlessTrack::TrackID::WORLD_CHUNK_1;
    piece.blocks.resize(1); // one empty slot, filled with the core's default block
    data.trackDataList.push_back(std::move(piece));
    TrackController::StageConfiguration stage;
    stage.ambientIdList = {EndlessTrack::TrackID::WORLD_CHUNK_1};
    stage.minDurationInMeters = 50000.0f;
    stage.maxDurationInMeters = 60000.0f;
    stage.minSingleAmbientDurationInMeters = 2000.0f;
    stage.maxSingleAmbientDurationInMeters = 3000.0f;
    data.stageConfiguration.push_back(std::move(stage));
    return data;
}

} // namespace game
