#pragma once
// The ears of the scene.

#include "engine/core/component.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

namespace detail {
struct AudioAccess;
} // namespace detail

/// Hears spatial sources from its object's position and orientation (forward is +z, up
/// is +y of the object); put it on the active camera's object. When several are enabled,
/// the one enabled last hears; with none, the listener stays at the world origin facing
/// +z. Its velocity, for the Doppler shift, is measured between physics steps.
class AudioListener final : public Component {
public:
    /// m/s, measured between the last two physics steps.
    Vector3 Velocity() const { return velocity_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::AudioAccess;

    bool registered_ = false;
    Vector3 lastPosition_{};
    Vector3 velocity_{};
    bool measured_ = false;
};

} // namespace engine
