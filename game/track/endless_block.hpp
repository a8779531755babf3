#pragma once
// A road block of the endless track.

#include "engine/core/behaviour.hpp"

namespace game {

/// One road block placed by the endless track. Only its identity is needed so far: world
/// set-ups and the core name block prototypes by this type; the block's segments, exits
/// and placement arrive with the track streaming.
class EndlessBlock : public engine::Behaviour {};

} // namespace game
