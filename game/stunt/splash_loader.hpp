#pragma once
// The start-up scene's loader: loads the vehicle choice in the background while a bar
// fills at its own pace.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <memory>

namespace engine {
class Image;
class SceneLoadOperation;
class Text;
} // namespace engine

namespace game {

/// In "Loading": starts loading "CarSelection" in the background with its activation held
/// back, and fills a bar and a percentage by 0.004 a frame (250 frames, about 4.2 s at 60
/// frames per second), whatever the real progress. When the bar is full the loaded scene
/// may take over; it does so once its load has finished too.
class SplashLoader : public engine::Behaviour {
public:
    static constexpr float kStep = 0.004f;
    static constexpr const char* kNextScene = "CarSelection";

    /// 0 to 1; only grows.
    float progress = 0.0f;
    engine::Ref<engine::Text> percText;
    engine::Ref<engine::Image> barImg;
    std::shared_ptr<engine::SceneLoadOperation> asyncLoad;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Release();
};

} // namespace game
