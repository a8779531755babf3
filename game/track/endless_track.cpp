/*
 * Puts ambience sets on top of the road base class: the sets' blocks are joined into one flat id
 * list, and worldBlockID decides which stretch of it is in play. OnCreate builds that list and the
 * vectors that run parallel to worldBlockList, so one set index fits them all. ChangeAmbient does
 * not touch the road; it reserves the old set's closing block and raises a flag. The next
 * GetFreeBlock calls use these up, handing out the closing block, then the new set's opening
 * block, then plain blocks again. OnFrame schedules the relax stretches, and OnGameover clears a
 * transition still pending.
 */
#include "game/track/endless_track.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/renderer.hpp"
#include "game/core/time_manager.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/track_branch.hpp"
#include "game/track/track_controller.hpp"
#include "game/track/world_road.hpp"

#include <algorithm>
#include <string_view>

namespace game {

namespace {

// Looks the value up in the enum's name table, for log texts. 3 gives "WORLD_CHUNK_4"; a value
// outside the table, such as 7, gives "?".
std::string_view TrackIdName(int value) {
    for (const auto& entry : engine::EnumNames<EndlessTrack::TrackID>::kNames)
        if (static_cast<int>(entry.value) == value)
            return entry.name;
    return "?";
}

// Reads 0 when there is no time manager, so times set from it are then just the random offset.
float MasterTime() {
    TimeManager* clock = TimeManager::Instance();
    return clock ? clock->MasterSource().TotalTime() : 0.0f;
}

} // namespace

void EndlessTrack::TrackData::Describe(engine::TypeBuilder& b) {
    b.Field<&TrackData::trackStartID>("trackStartID");
    b.Field<&TrackData::startBlock>("startBlock");
    b.Field<&TrackData::endBlock>("endBlock");
    b.Field<&TrackData::blocks>("blocks");
}

void EndlessTrack::Describe(engine::TypeBuilder& b) {
    EndlessRoad::Describe(b);
    b.Field<&EndlessTrack::worldBlockList>("worldBlockList");
    b.Field<&EndlessTrack::worldBlockID>("worldBlockID");
    b.Message<&EndlessTrack::OnStartGame>("OnStartGame");
    b.Message<&EndlessTrack::OnGameover>("OnGameover");
    b.Message<&EndlessTrack::ChangeAmbient>("ChangeAmbient");
    b.Message<&EndlessTrack::OnTutorialEnd>("OnTutorialEnd");
}

// ---------------------------------------------------------------------------------------
// Set-up

void EndlessTrack::OnCreate() {
    EndlessRoad::OnCreate();
    // The world's track set-up; without a world road (a bare scene, a test) the values the
    // track already holds stand.
    if (const WorldRoad* road = GetEngine().GetService<WorldRoad>()) {
        const WorldRoadView world = road->CurrentRoad();
        worldBlockList = world.setup.trackDataList;
        worldBlockID = static_cast<int>(world.setup.worldBlockID);
        if (!worldBlockList.empty()) {
            // Filled in this track's own copy of the list. A list without blocks first gets one
            // slot, so the default block becomes id 0.
            std::vector<engine::Ref<EndlessBlock>>& first = worldBlockList[0].blocks;
            if (first.empty())
                first.emplace_back();
            if (!first[0])
                first[0] = world.defaultBlock;
        }
        // The world's sky over its road; the swap refreshes the ambient light too.
        if (world.sky)
            if (auto* renderer = GetEngine().GetService<engine::Renderer>())
                renderer->SetSky(engine::Sky::FromMaterial(*world.sky));
    }
    // Counts the sets, not the blocks. In StreamingAccess::GetRandomBlockId this caps the
    // candidates, so three sets mean a draw among at most three list entries.
    randomSetSize = static_cast<int>(worldBlockList.size());
    minDistance = 250.0f;
    distForDeletion = 10.0f;
    relaxDeltaTimeMin = 50.0f;
    relaxDeltaTimeMax = 105.0f;
    // With 0, the distance test in OnFrame passes only while sessionMeters is negative, which is
    // while the car is behind its start.
    noRelaxAfterMeters = 0.0f;

    // SetupAmbientIndex reads the ambience from this component and leaves the set unchanged
    // without it.
    if (!Object().FindComponent<TrackController>())
        Object().AddComponent<TrackController>();
    if (engine::SceneObject* player = GetEngine().FindWithTag("Player"))
        controller = player->FindComponentBelow<EndlessPlayer>();

    if (worldBlockList.empty())
        engine::log::Error("EndlessTrack: the world has no track sets; no road will be built");

    // First flat id of the set being added. Sets of 3 and 2 blocks get the ranges 0 to 2 and 3 to
    // 4.
    int next = 0;
    for (const TrackData& set : worldBlockList) {
        const BlockData data{static_cast<int>(set.trackStartID)};
        ambientsBlockListIndexes.push_back(MinMaxIndexes{});
        firstAmbientBlocksCache.emplace_back();
        lastAmbientBlocksCache.emplace_back();
        firstAmbientBlocksData.push_back(data);
        lastAmbientBlocksData.push_back(data);
        // Empty slots are added too. Skipping one would shift the ids after it away from the
        // ranges stored below.
        for (const engine::Ref<EndlessBlock>& proto : set.blocks) {
            blocks.push_back(proto);
            blocksData.push_back(data);
        }
        const int count = static_cast<int>(set.blocks.size());
        // A set without blocks gets a range such as 3 to 2, which no id can satisfy.
        ambientsBlockListIndexes.back() = MinMaxIndexes{next, next + count - 1};
        next += count;
        if (count == 0)
            engine::log::Error("EndlessTrack: track set {} has no blocks",
                               TrackIdName(static_cast<int>(set.trackStartID)));
    }

    FillCache();
    // Opening and closing instances are made up front, one of each per set. A set that lacks one
    // keeps an empty entry, which the two getters below handle.
    for (std::size_t s = 0; s < worldBlockList.size(); ++s) {
        if (EndlessBlock* end = worldBlockList[s].endBlock.Get())
            lastAmbientBlocksCache[s] = CreateInstanceForCache(*end, lastAmbientBlocksData[s]);
        if (EndlessBlock* start = worldBlockList[s].startBlock.Get())
            firstAmbientBlocksCache[s] = CreateInstanceForCache(*start, firstAmbientBlocksData[s]);
    }
}

EndlessBlock* EndlessTrack::CreateInstanceForCache(EndlessBlock& block, const BlockData& data) {
    (void)data; // every set shares the one world's lighting
    return CloneBlock(block);
}

// Both ends of the range count. With ranges 0 to 2 and 3 to 4 and set 1 current, only ids 3 and 4
// pass; a set index out of bounds lets none through.
bool EndlessTrack::InPlay(int id) const {
    if (worldBlockID < 0 ||
        static_cast<std::size_t>(worldBlockID) >= ambientsBlockListIndexes.size())
        return false;
    const MinMaxIndexes& range = ambientsBlockListIndexes[static_cast<std::size_t>(worldBlockID)];
    return id >= range.minIndex && id <= range.maxIndex;
}

// Worked values with four sets: 14 becomes 2, 5 becomes 1, and 17 becomes 5 and then 1. 6 stays
// above 3 and 7 becomes -5, so both give -1. With only two sets, 2 gives -1 as well.
int EndlessTrack::AmbientSetIndex(TrackID ambient) const {
    int v = static_cast<int>(ambient);
    if (v > 6)
        v -= 12;
    if (v == 4 || v == 5)
        v -= 4;
    if (v < 0 || v > 3 || static_cast<std::size_t>(v) >= worldBlockList.size())
        return -1;
    return v;
}

void EndlessTrack::SetupAmbientIndex() {
    const TrackController* ambience = Object().FindComponent<TrackController>();
    if (!ambience)
        return;
    const TrackID current = ambience->CurrentAmbient();
    const int set = AmbientSetIndex(current);
    if (set < 0) {
        engine::log::Error("EndlessTrack: ambience {} has no track set; keeping set {}",
                           static_cast<int>(current), worldBlockID);
        return;
    }
    worldBlockID = set;
}

// ---------------------------------------------------------------------------------------
// Runs

void EndlessTrack::OnStartGame() {
    // Settles worldBlockID before the road is started, because the opening block is looked up by
    // it.
    SetupAmbientIndex();
    StartRun();
    // With the 50 and 105 set in OnCreate, a run started at time 200 gets its first relax stretch
    // scheduled between 250 and 305.
    nextRelaxTime = MasterTime() + rng.Range(relaxDeltaTimeMin, relaxDeltaTimeMax);
    // Comes after StartRun, since the follower needs the first branch to stand on.
    if (EndlessPlayer* follower = controller.Get())
        follower->StartRunning(FirstBranch());
}

void EndlessTrack::OnFrame() {
    EndlessRoad::OnFrame();
    if (!gameStarted)
        return;
    const EndlessPlayer* follower = controller.Get();
    // A nextRelaxTime of zero or below means that no stretch is scheduled.
    if (follower && follower->sessionMeters < noRelaxAfterMeters && nextRelaxTime > 0.0f) {
        const float now = MasterTime();
        if (now >= nextRelaxTime) {
            // Starts a relax stretch. StreamingAccess::PlaceBlock takes the length of each block
            // it lays off this value, and relax mode ends once it is used up.
            relaxRailsLength = 100.0f;
            nextRelaxTime = now + rng.Range(relaxDeltaTimeMin, relaxDeltaTimeMax);
        }
    }
}

void EndlessTrack::OnGameover() {
    EndRun();
    // These instances live outside blocksCache and need their own release. One left marked as used
    // would be refused by the getters in the next run.
    for (const auto* cache : {&firstAmbientBlocksCache, &lastAmbientBlocksCache})
        for (const engine::Ref<EndlessBlock>& instance : *cache)
            if (EndlessBlock* block = instance.Get())
                ReleaseInstance(*block);
    // Back to the first set; OnStartGame replaces this when the ambience maps to a set.
    worldBlockID = static_cast<int>(TrackID::WORLD_CHUNK_1);
    ambientJustChanged = false;
    // A transition still pending at the end of a run must not open the next one.
    spawnFirstAmbientBlock = false;
    firstblock = nullptr;
    lastblock = nullptr;
}

// Draws a new relax time counted from now, replacing the one set at the start of the run.
void EndlessTrack::OnTutorialEnd() {
    nextRelaxTime = MasterTime() + rng.Range(relaxDeltaTimeMin, relaxDeltaTimeMax);
}

void EndlessTrack::ChangeAmbient(TrackID ambient) {
    const int set = AmbientSetIndex(ambient);
    if (set < 0) {
        engine::log::Error("EndlessTrack: ambience {} has no track set; keeping set {}",
                           static_cast<int>(ambient), worldBlockID);
        return;
    }
    // Must run before worldBlockID changes, because it takes the closing block of the set that
    // index names. A null result is fine: GetFreeBlock then goes straight to the opening block.
    lastblock = GetAmbientLastBlock();
    ambientJustChanged = true;
    worldBlockID = set;
}

void EndlessTrack::DestroyAllFromScene() {
    // The follower lets go first. Once the road is released, its branch and block pointers would
    // name recycled records.
    ForgetFollower();
    ReleaseRoad();
    gameStarted = false;
    engine::Engine& engine = GetEngine();
    for (auto list = blocksCache.rbegin(); list != blocksCache.rend(); ++list) {
        for (const engine::Ref<EndlessBlock>& instance : *list)
            if (EndlessBlock* block = instance.Get())
                engine.Destroy(block->Object());
        // Only the instances go; the outer vector keeps one list per id, so ids still index it.
        list->clear();
    }
    // These vectors are emptied entirely, so the bounds checks in the two getters fail from here
    // on and no transition block is found.
    for (auto* cache : {&firstAmbientBlocksCache, &lastAmbientBlocksCache}) {
        for (const engine::Ref<EndlessBlock>& instance : *cache)
            if (EndlessBlock* block = instance.Get())
                engine.Destroy(block->Object());
        cache->clear();
    }
    firstblock = nullptr;
    lastblock = nullptr;
}

// ---------------------------------------------------------------------------------------
// Block instances

EndlessBlock* EndlessTrack::TakeBlock(int id, Placing placing) {
    switch (placing) {
    case Placing::RunStart:
        return GetAmbientFirstBlock(id, true);
    case Placing::ForkExit:
        // A pending transition waits for the next block after the exit's first.
        return FreeInstance(id, false);
    case Placing::Next:
        break;
    }
    return GetFreeBlock(id, true);
}

EndlessBlock* EndlessTrack::GetFreeBlock(int id, bool updateFirstAmbientBlock) {
    // First step of a transition. When both blocks exist, this call returns the closing block, the
    // next one the opening block, and the one after that a plain block.
    if (ambientJustChanged) {
        // The old set's closing block goes first, then (next time) the new set's opening one.
        ambientJustChanged = false;
        spawnFirstAmbientBlock = true;
        // worldBlockID already names the new set, so this reserves the new opening block. Passing
        // false yields null instead of a plain block and keeps the call from coming back into
        // GetFreeBlock. The block comes back active and is switched off until its turn.
        firstblock = GetAmbientFirstBlock(id, false);
        if (EndlessBlock* first = firstblock.Get())
            first->Object().SetActive(false);
        // Without a closing block the opening block goes out at once and the second step is
        // dropped. With neither, the code falls through to a plain block.
        EndlessBlock* emitted = lastblock.Get();
        if (!emitted) {
            spawnFirstAmbientBlock = false;
            emitted = firstblock.Get();
            firstblock = nullptr;
        }
        if (emitted) {
            emitted->Object().SetActive(true);
            emitted->used = true;
            lastblock = nullptr;
            return emitted;
        }
    } else if (spawnFirstAmbientBlock && firstblock) {
        spawnFirstAmbientBlock = false;
        EndlessBlock* first = firstblock.Get();
        first->Object().SetActive(true);
        first->used = true;
        firstblock = nullptr;
        return first;
    }
    // Clears a flag left over when the new set had no opening block. The fallback in
    // GetAmbientFirstBlock passes false and leaves the flag alone.
    if (updateFirstAmbientBlock)
        spawnFirstAmbientBlock = false;

    return FreeInstance(id, false);
}

EndlessBlock* EndlessTrack::GetAmbientFirstBlock(int id, bool startGame) {
    EndlessBlock* found = nullptr;
    if (worldBlockID >= 0 &&
        static_cast<std::size_t>(worldBlockID) < firstAmbientBlocksCache.size()) {
        const std::size_t set = static_cast<std::size_t>(worldBlockID);
        engine::Ref<EndlessBlock>& entry = firstAmbientBlocksCache[set];
        if (!entry) {
            if (EndlessBlock* start = worldBlockList[set].startBlock.Get())
                entry = CreateInstanceForCache(*start, firstAmbientBlocksData[set]);
        }
        // There is one opening instance per set, so marking it as used keeps it from being placed
        // twice at the same time.
        if (EndlessBlock* cached = entry.Get(); cached && !cached->used) {
            cached->used = true;
            found = cached;
        }
    }
    if (!found && startGame)
        return GetFreeBlock(id, false);
    if (found)
        found->Object().SetActive(true);
    return found;
}

// Reserves without activating; GetFreeBlock switches the block on when it goes onto the road.
// Until it is released, a further request for the same set gets null.
EndlessBlock* EndlessTrack::GetAmbientLastBlock() {
    if (worldBlockID < 0 || static_cast<std::size_t>(worldBlockID) >= lastAmbientBlocksCache.size())
        return nullptr;
    const std::size_t set = static_cast<std::size_t>(worldBlockID);
    engine::Ref<EndlessBlock>& entry = lastAmbientBlocksCache[set];
    if (!entry) {
        EndlessBlock* end = worldBlockList[set].endBlock.Get();
        if (!end)
            return nullptr;
        entry = CreateInstanceForCache(*end, lastAmbientBlocksData[set]);
        engine::log::Error("Last Block {}", end->Object().Name());
    }
    EndlessBlock* cached = entry.Get();
    if (!cached)
        return nullptr;
    if (cached->used) {
        engine::log::Info("Loaded Last Block {}", TrackIdName(worldBlockID));
        return nullptr;
    }
    cached->used = true;
    return cached;
}

// Empty references are not counted. StreamingAccess::ReserveRoad sizes the road records by this
// total, so the transition blocks have to be in it.
std::size_t EndlessTrack::InstanceCount() const {
    std::size_t n = EndlessRoad::InstanceCount();
    for (const auto& instance : firstAmbientBlocksCache)
        n += instance ? 1 : 0;
    for (const auto& instance : lastAmbientBlocksCache)
        n += instance ? 1 : 0;
    return n;
}

} // namespace game
