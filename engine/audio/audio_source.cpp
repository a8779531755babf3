#include "engine/audio/audio_source.hpp"

#include "engine/audio/audio_access.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"

namespace engine {

void AudioSource::Describe(TypeBuilder& b) {
    b.Field<&AudioSource::clip>("clip");
    b.Field<&AudioSource::output>("output");
    b.Field<&AudioSource::volume>("volume");
    b.Field<&AudioSource::pitch>("pitch");
    b.Field<&AudioSource::loop>("loop");
    b.Field<&AudioSource::mute>("mute");
    b.Field<&AudioSource::playOnEnable>("playOnEnable");
    b.Field<&AudioSource::spatial>("spatial");
    b.Field<&AudioSource::minDistance>("minDistance");
    b.Field<&AudioSource::maxDistance>("maxDistance");
    b.Message<&AudioSource::Play>("Play");
    b.Message<&AudioSource::Stop>("Stop");
    b.Message<&AudioSource::Pause>("Pause");
    b.Message<&AudioSource::Resume>("Resume");
}

void AudioSource::OnEnable() {
    if (AudioSystem* system = GetEngine().GetService<AudioSystem>())
        detail::AudioAccess::Register(*system, *this);
    if (playOnEnable && clip)
        Play();
}

void AudioSource::OnDisable() {
    if (system_)
        detail::AudioAccess::Unregister(*system_, *this);
}

void AudioListener::OnEnable() {
    if (AudioSystem* system = GetEngine().GetService<AudioSystem>())
        detail::AudioAccess::Register(*system, *this);
}

void AudioListener::OnDisable() {
    if (registered_)
        if (AudioSystem* system = GetEngine().GetService<AudioSystem>())
            detail::AudioAccess::Unregister(*system, *this);
}

} // namespace engine
