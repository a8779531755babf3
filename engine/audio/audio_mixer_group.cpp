#include "engine/audio/audio_mixer_group.hpp"

#include "engine/core/log.hpp"

#include <cmath>

namespace engine {

void MixerParameter::Describe(TypeBuilder& b) {
    b.Field<&MixerParameter::name>("name");
    b.Field<&MixerParameter::value>("value");
}

void AudioMixerGroup::Describe(TypeBuilder& b) {
    b.Field<&AudioMixerGroup::volume>("volume");
    b.Field<&AudioMixerGroup::parameters>("parameters");
}

bool AudioMixerGroup::SetFloat(std::string_view name, float value) {
    if (name.empty() || !std::isfinite(value)) {
        log::Error("mixer group \"{}\": refused parameter \"{}\" = {} (needs a name and a finite "
                   "value)",
                   Name(), name, value);
        return false;
    }
    for (MixerParameter& p : parameters)
        if (p.name == name) {
            p.value = value;
            return true;
        }
    parameters.push_back(MixerParameter{std::string(name), value});
    return true;
}

bool AudioMixerGroup::GetFloat(std::string_view name, float& value) const {
    for (const MixerParameter& p : parameters)
        if (p.name == name) {
            value = p.value;
            return true;
        }
    return false;
}

} // namespace engine
