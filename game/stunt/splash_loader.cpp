/*
 * Runs a background scene load and a frame-counted progress display side by side, joined only in
 * Release, which fills the display and lets the loaded scene activate.
 */
#include "game/stunt/splash_loader.hpp"

#include "engine/core/engine.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

#include <array>
#include <cstdio>

namespace game {

void SplashLoader::OnStart() {
    if (engine::SceneManager* scenes = GetEngine().GetService<engine::SceneManager>()) {
        asyncLoad = scenes->LoadSceneAsync(kNextScene);
        asyncLoad->allowSceneActivation = false;
    }
}

void SplashLoader::Release() {
    progress = 1.0f;
    if (engine::Text* text = percText.Get())
        text->text = "100%";
    if (engine::Image* bar = barImg.Get())
        bar->fillAmount = 1.0f;
    // Empty when no scene manager was found at the start; the bar then still fills, but no scene
    // takes over.
    if (asyncLoad)
        asyncLoad->allowSceneActivation = true;
}

void SplashLoader::OnFrame() {
    if (progress >= 1.0f) {
        Release();
        return;
    }
    progress += kStep;
    if (engine::Text* text = percText.Get()) {
        std::array<char, 16> shown{};
        std::snprintf(shown.data(), shown.size(), "%.1f%%", static_cast<double>(progress * 100.0f));
        text->text = shown.data();
    }
    if (engine::Image* bar = barImg.Get())
        bar->fillAmount = progress;
    // Released within the same frame, so a sum slightly past 1 is not left on show.
    if (progress >= 1.0f)
        Release();
}

void SplashLoader::Describe(engine::TypeBuilder& b) {
    b.Field<&SplashLoader::percText>("percText").Field<&SplashLoader::barImg>("barImg");
}

} // namespace game
