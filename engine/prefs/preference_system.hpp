#pragma once
// Saves the preference store when the application goes to the background and when it
// ends, the two moments after which a phone may kill the process without warning.

#include "engine/core/engine.hpp"

namespace engine {

class PreferenceStore;

/// Saves `store` on AppPause(true) and on AppQuit. Both run after the behaviours' own
/// hooks, so whatever they wrote on pause or quit is in the save. A failed save is logged
/// by the store and stays pending; the game goes on.
class PreferenceSystem final : public EngineSystem {
public:
    explicit PreferenceSystem(PreferenceStore& store)
        : store_(store) {}

    /// Makes the store `engine`'s PreferenceStore service and adds this system. Both must
    /// outlive the engine's Shutdown, or be detached first.
    void Attach(Engine& engine);
    /// Undoes Attach.
    void Detach(Engine& engine);

    void AppPause(bool paused) override;
    void AppQuit() override;

private:
    PreferenceStore& store_;
};

} // namespace engine
