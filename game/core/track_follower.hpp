#pragma once
// The player car's follower on the road, as the car sees it.

namespace game {

/// Implemented by the track's follower component on the player's car (EndlessPlayer). The
/// car finds it among its own components and steers only once the follower has found the
/// road under it.
class TrackFollower {
public:
    /// The follower knows the road segment under the car.
    virtual bool HasCurrentToken() const = 0;

protected:
    ~TrackFollower() = default;
};

} // namespace game
