#pragma once
// The stunt levels' sounds: one holder per level scene, reached through Instance().

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class AudioSource;
}

namespace game {

/// Holds the audio sources a stunt level plays: the countdown beeps, the start, the race
/// music, the bike's engine, the star pickup and the completion fanfare. Each is a
/// source on some object of the level scene (set in the scene); an empty one plays
/// nothing.
class sounds : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> CoinSound;
    engine::Ref<engine::AudioSource> completionSound;
    engine::Ref<engine::AudioSource> startSound;
    engine::Ref<engine::AudioSource> RaceSound;
    engine::Ref<engine::AudioSource> S3;
    engine::Ref<engine::AudioSource> S2;
    engine::Ref<engine::AudioSource> S1;
    engine::Ref<engine::AudioSource> BikeSound;
    engine::Ref<engine::AudioSource> go;

    /// The level's holder: the one whose scene started last while it lives, else any
    /// active one; null when the running scenes hold none.
    static sounds* Instance();

    /// Plays a source of the set from its start; an empty one is skipped.
    static void Play(const engine::Ref<engine::AudioSource>& source);
    /// Stops a source of the set; an empty one is skipped.
    static void Stop(const engine::Ref<engine::AudioSource>& source);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;

private:
    static inline engine::Ref<sounds> instance_;
};

} // namespace game
