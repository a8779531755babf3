/*
 * Runs the exit question and the menu sound from one object that is kept across scenes. A back
 * press goes to the first taker: the open question closes, else a drop-down list has it, else the
 * current screen, and only when none takes it does the question open. Opening it makes the screens
 * non-interactable and closing it gives them back, so the two must stay paired.
 */
#include "game/ui/exit_panel.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "game/ui/ui_manager.hpp"

#include <string_view>

namespace game {

void ExitPanel::OnCreate() {
    HideExit();
    // When a scene brings another copy, the newcomer removes itself and leaves Instance alone.
    if (ExitPanel* kept = Instance.Get(); kept && kept != this) {
        GetEngine().Destroy(Object());
        return;
    }
    Object().GetTransform().SetParent(nullptr);
    Instance = this;
    GetEngine().KeepAcrossScenes(Object());
}

bool ExitPanel::Shown() const {
    const engine::SceneObject* pop = exitpop.Get();
    return pop && pop->ActiveSelf();
}

void ExitPanel::ShowExit() {
    if (engine::SceneObject* pop = exitpop.Get())
        pop->SetActive(true);
    if (UIManager* ui = UIManager::FindInstance())
        ui->SetScreensInteractable(false);
}

void ExitPanel::HideExit() {
    // Read before the popup is switched off: the screens are given back only if the question was
    // open, so hiding a hidden popup leaves them as they are.
    const bool wasShown = Shown();
    if (engine::SceneObject* pop = exitpop.Get())
        pop->SetActive(false);
    if (wasShown)
        if (UIManager* ui = UIManager::FindInstance())
            ui->SetScreensInteractable(true);
}

void ExitPanel::ExitApplication() {
    GetEngine().RequestQuit();
}

void ExitPanel::OnFrame() {
    const engine::Input* input = GetEngine().GetService<engine::Input>();
    if (input && input->BackPressed()) {
        if (Shown()) {
            HideExit();
        } else {
            // An open drop-down list takes the back action for itself; then the screen's
            // own way back; the question only where there is none.
            UIManager* ui = UIManager::FindInstance();
            const bool listClosed = ui && ui->ListWasOpen();
            // HandleBack is not called when a list took the press, so one press does not do two
            // things.
            if (!listClosed && (!ui || !ui->HandleBack()))
                ShowExit();
        }
    }
    if (engine::AudioSource* own = Object().FindComponent<engine::AudioSource>()) {
        const std::string_view scene = GetEngine().ActiveScene().Name();
        // Tested each frame, so the sound follows scene changes; the IsPlaying checks avoid
        // calling Play on a sound already running.
        const bool menuScene = scene == "Loading" || scene == "CarSelection";
        if (menuScene && !own->IsPlaying())
            own->Play();
        else if (!menuScene && own->IsPlaying())
            own->Stop();
    }
}

void ExitPanel::Describe(engine::TypeBuilder& b) {
    b.Field<&ExitPanel::bgSound>("bgSound");
    b.Field<&ExitPanel::RaceSound>("RaceSound");
    b.Field<&ExitPanel::exitpop>("exitpop");
    b.Message<&ExitPanel::ShowExit>("ShowExit");
    b.Message<&ExitPanel::HideExit>("HideExit");
    b.Message<&ExitPanel::ExitApplication>("ExitApplication");
}

} // namespace game
