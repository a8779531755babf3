#pragma once
// The figures of a run as a whole, for the command line's summary and for tests: how far,
// how fast, how many near misses, hits and coins.

#include "engine/core/behaviour.hpp"

#include <cstdint>

namespace game {

/// What a run has done so far. Distances in metres, speeds in km/h.
struct RaceReport {
    float distance = 0.0f;
    float topSpeedKmh = 0.0f;
    std::int32_t nearMisses = 0;
    std::int32_t hits = 0;
    std::int32_t coins = 0;
    /// The in-race display's totals: seconds above high speed and in the wrong lane.
    float highSpeedSeconds = 0.0f;
    float wrongLaneSeconds = 0.0f;
    /// The results' score of the run; 0 until the run is scored.
    std::int32_t score = 0;
};

/// Keeps a RaceReport up to date every frame from the race session and its current car,
/// across car swaps: the distance and the counters are the session's and the car's, the
/// top speed the highest seen, a hit each collision the car handles.
class RaceStats : public engine::Behaviour {
public:
    /// Where the figures go (owned by whoever reads them, e.g. the command line, which
    /// reads them after the scene is gone); null keeps them in `report` only.
    RaceReport* target = nullptr;
    RaceReport report;

protected:
    void OnFrame() override;

private:
    float lastCollisionTime_ = -1.0f;
};

} // namespace game
