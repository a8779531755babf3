#pragma once
// The endless road of a world: the members the race session and the world set-up use.

#include "engine/core/handle.hpp"
#include "game/core/singleton.hpp"

#include <vector>

namespace game {

class EndlessBlock;
class EndlessPlayer;
struct BlocksBranch;

/// Builds the road ahead of the player's car and tears it down behind it, block by block.
/// So far it holds the set-up records, the follower it drives and the run messages; the
/// streaming of blocks arrives with the track.
class EndlessTrack : public Singleton<EndlessTrack> {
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
        /// Block prototypes; an empty slot is filled with the core's default block.
        std::vector<engine::Ref<EndlessBlock>> blocks;

        static void Describe(engine::TypeBuilder& b);
    };

    /// The follower on the player's car that this track keeps the road ahead of.
    engine::Ref<EndlessPlayer> controller;

    /// The branch the follower restarts on after a car change; none until blocks are placed.
    BlocksBranch* FirstBranch() const { return nullptr; }
    /// Destroys every block this track made (before its world is unloaded). No blocks are
    /// made yet, so there is nothing to destroy.
    void DestroyAllFromScene() {}

    /// Run messages; the streaming that answers them comes with the track.
    void OnStartGame() {}
    void OnGameover() {}

    static void Describe(engine::TypeBuilder& b);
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
