#pragma once
// The endless road of a world: a pool of road blocks in ambience sets, streamed ahead of
// the player's car and released behind it.

#include "engine/core/handle.hpp"
#include "engine/core/random.hpp"
#include "engine/core/value_codec.hpp"
#include "game/core/singleton.hpp"
#include "game/track/endless_track_internal.hpp"

#include <vector>

namespace game {

class EndlessBlock;
class EndlessPlayer;
class TrackBranch;
class TrackController;

/// Builds the road ahead of the player's car and tears it down behind it, block by block.
/// Blocks come in ambience sets; on an ambience change the old set's closing block and
/// the new set's opening block are put between the two sets. Lives on the world's
/// environment node beside a TrackController.
class EndlessTrack : public Singleton<EndlessTrack, EndlessRoad> {
public:
    /// The ambience (block set) of a world's blocks.
    enum class TrackID {
        WORLD_CHUNK_1 = 0,
        WORLD_CHUNK_2 = 1,
        WORLD_CHUNK_3 = 2,
        WORLD_CHUNK_4 = 3,
        WORLD_CHUNK_5 = 4,
        WORLD_CHUNK_6 = 5,
        WORLD_CHUNK_7 = 6,
    };

    /// One track set: its ambience and its block prototypes.
    struct TrackData {
        TrackID trackStartID = TrackID::WORLD_CHUNK_1;
        /// The set's opening and closing blocks; either may be absent.
        engine::Ref<EndlessBlock> startBlock;
        engine::Ref<EndlessBlock> endBlock;
        /// Block prototypes; an empty first slot of the first set is filled with the
        /// core's default block.
        std::vector<engine::Ref<EndlessBlock>> blocks;

        static void Describe(engine::TypeBuilder& b);
    };

    /// What the track keeps of a prototype: its set.
    struct BlockData {
        int ambient = 0;
    };

    /// The range of block ids that belong to one set.
    struct MinMaxIndexes {
        int minIndex = 0;
        int maxIndex = -1;
    };

    // --- installed from the world's track set-up when the track is created (creation
    // also sets the road's randomSetSize, controller, distances and relax timing) ---
    std::vector<TrackData> worldBlockList;
    /// Index into worldBlockList of the current set.
    int worldBlockID = 0;

    // --- run time ---
    /// Per prototype (the same index as blocks): its set.
    std::vector<BlockData> blocksData;
    std::vector<MinMaxIndexes> ambientsBlockListIndexes;
    /// Per set: its opening and closing instances (empty until made).
    std::vector<engine::Ref<EndlessBlock>> firstAmbientBlocksCache;
    std::vector<engine::Ref<EndlessBlock>> lastAmbientBlocksCache;
    std::vector<BlockData> firstAmbientBlocksData;
    std::vector<BlockData> lastAmbientBlocksData;
    bool ambientJustChanged = false;
    bool spawnFirstAmbientBlock = false;
    /// The transition blocks held for an ambience change.
    engine::Ref<EndlessBlock> firstblock;
    engine::Ref<EndlessBlock> lastblock;

    /// Destroys every block instance this track made (before its world is unloaded).
    void DestroyAllFromScene();

    // --- messages ---
    void OnStartGame();
    void OnGameover();
    void ChangeAmbient(TrackID ambient);
    void OnTutorialEnd();

    // --- block instances ---
    /// The next instance to put on the road: a pending transition block, else a free
    /// instance of `id` (made when all are in use). Null when `id` has no prototype.
    EndlessBlock* GetFreeBlock(int id, bool updateFirstAmbientBlock);
    /// The current set's opening instance (made on first use); when it is absent or in
    /// use: with startGame a free instance of `id`, else null.
    EndlessBlock* GetAmbientFirstBlock(int id, bool startGame);
    /// The current set's closing instance, reserved but left inactive; null when the set
    /// has none or it is in use.
    EndlessBlock* GetAmbientLastBlock();
    /// An inactive, unused clone of `block` with the prototype's id.
    EndlessBlock* CreateInstanceForCache(EndlessBlock& block, const BlockData& data);
    /// worldBlockID from the controller's current ambience.
    void SetupAmbientIndex();

    /// The set index an ambience value maps to (values above 6 are first reduced by 12;
    /// 4 and 5 become 0 and 1); −1 when no set exists for it.
    int AmbientSetIndex(TrackID ambient) const;
    /// Instances made so far (cached blocks plus opening and closing blocks).
    std::size_t InstanceCount() const override;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnFrame() override;
    /// Only the current set's blocks are in play.
    bool InPlay(int id) const override;
    /// The run opens with the set's opening block; a fork's exits start with a plain block
    /// of the id drawn for them (an opening or closing block there would bypass the exit's
    /// lists and stand over one arm only); every other block comes from GetFreeBlock.
    EndlessBlock* TakeBlock(int id, Placing placing) override;
};

} // namespace game

template <>
struct engine::EnumNames<game::EndlessTrack::TrackID> {
    static constexpr engine::EnumName<game::EndlessTrack::TrackID> kNames[] = {
        {"WORLD_CHUNK_1", game::EndlessTrack::TrackID::WORLD_CHUNK_1},
        {"WORLD_CHUNK_2", game::EndlessTrack::TrackID::WORLD_CHUNK_2},
        {"WORLD_CHUNK_3", game::EndlessTrack::TrackID::WORLD_CHUNK_3},
        {"WORLD_CHUNK_4", game::EndlessTrack::TrackID::WORLD_CHUNK_4},
        {"WORLD_CHUNK_5", game::EndlessTrack::TrackID::WORLD_CHUNK_5},
        {"WORLD_CHUNK_6", game::EndlessTrack::TrackID::WORLD_CHUNK_6},
        {"WORLD_CHUNK_7", game::EndlessTrack::TrackID::WORLD_CHUNK_7}};
};
