#pragma once
// A customisation tab of the garage: its icon shows whether it is the selected tab, and
// the tab's panel shows only while it is.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <vector>

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace game {

class CustomPanel : public engine::Behaviour {
public:
    engine::Ref<engine::Image> selectIcon;
    /// The tab sprites: 0 unselected, 1 selected.
    std::vector<engine::AssetRef<engine::Sprite>> sp;

    void SetActive(bool val);

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
