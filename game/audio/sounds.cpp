/*
 * Finds the level's set of audio sources through a cached handle, searching the engine when that
 * handle is empty, and plays or stops single sources.
 */
#include "game/audio/sounds.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"

namespace game {

sounds* sounds::Instance() {
    if (sounds* live = instance_.Get())
        return live;
    engine::Engine* engine = engine::Engine::Current();
    sounds* found = engine ? engine->FindComponent<sounds>() : nullptr;
    // A failed search stores null, so the next call searches again and can still find a holder
    // that appears later.
    instance_ = found;
    return found;
}

void sounds::OnStart() {
    // Replaces whatever Instance() had cached, so a newly started holder takes over even while an
    // older one is still alive.
    instance_ = this;
}

void sounds::Play(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get())
        s->Play();
}

void sounds::Stop(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get())
        s->Stop();
}

void sounds::Describe(engine::TypeBuilder& b) {
    b.Field<&sounds::CoinSound>("CoinSound")
        .Field<&sounds::completionSound>("completionSound")
        .Field<&sounds::startSound>("startSound")
        .Field<&sounds::RaceSound>("RaceSound")
        .Field<&sounds::S3>("S3")
        .Field<&sounds::S2>("S2")
        .Field<&sounds::S1>("S1")
        .Field<&sounds::BikeSound>("BikeSound")
        .Field<&sounds::go>("go");
}

} // namespace game
