#pragma once
// The track follower on the player's car: the member the race session calls.

#include "engine/core/behaviour.hpp"

namespace game {

struct BlocksBranch;

/// Follows the endless track under the player's car. So far it only remembers the branch
/// it was started on; advancing the track position comes with the follower itself.
class EndlessPlayer : public engine::Behaviour {
public:
    /// Starts following at `branch` (none while the track has placed no blocks).
    void StartRunning(BlocksBranch* branch) {
        startBranch = branch;
        running = true;
    }
    BlocksBranch* startBranch = nullptr;
    bool running = false;
};

} // namespace game
