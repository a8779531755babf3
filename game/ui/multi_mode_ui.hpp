#pragma once
// The online match lobby: the bet choice the race session reads.

#include "engine/core/behaviour.hpp"

#include <cstdint>

namespace game {

/// The lobby of the online mode. So far only the chosen bet (an index into the
/// configuration's bets), which the lobby screens will set.
class MultiModeUI : public engine::Behaviour {
public:
    static inline std::int32_t multGameMode = 0;
    /// The lobby opens after a race (true) or before one (false).
    bool gameOverMulti = false;
};

} // namespace game
