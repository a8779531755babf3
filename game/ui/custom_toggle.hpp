#pragma once
// Small widgets of the menus: a switch that shows its state with one of two sprites, and
// a customisation tab that shows whether it is selected.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <vector>

namespace engine {
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

/// A switch drawn by `img` with sprite `sp[0]` when off and `sp[1]` when on (and, where
/// the scene gives them, the matching colours and label).
class CustomToggle : public engine::Behaviour {
public:
    engine::Ref<engine::Image> img;
    std::vector<engine::AssetRef<engine::Sprite>> sp;
    /// Optional: the label that says "On" or "Off".
    engine::Ref<engine::Text> stateText;

    void Activate(bool state);
    bool Enable() const { return enabled_; }
    void SetEnable(bool value);

    static void Describe(engine::TypeBuilder& b);

private:
    bool enabled_ = true;
};

} // namespace game
