#pragma once
// The exit question, kept from the first scene to the end of the process: the back action
// (Escape, a controller's B, the phone's back button) asks it wherever the screen has no
// other way back.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class AudioSource;
} // namespace engine

namespace game {

class ExitPanel : public engine::Behaviour {
public:
    /// The one that lives on; a later one destroys itself.
    static inline engine::Ref<ExitPanel> Instance;

    engine::Ref<engine::AudioSource> bgSound;
    engine::Ref<engine::AudioSource> RaceSound;
    engine::Ref<engine::SceneObject> exitpop;

    bool Shown() const;
    void ShowExit();
    void HideExit();
    void ExitApplication();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnFrame() override;
};

} // namespace game
