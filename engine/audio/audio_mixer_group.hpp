#pragma once
// Mixer groups: where audio sources send their sound. A group has a volume, which
// scales every source sending to it, and named float parameters that effects and game
// code share ("VolumeCompensation", "Distortion"); the engine applies no effect for them,
// it keeps their values.

#include "engine/core/asset.hpp"
#include "engine/scene/config_asset.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One named parameter of a mixer group.
struct MixerParameter {
    std::string name;
    float value = 0.0f;
    /// Registers name and value as fields.
    static void Describe(TypeBuilder& b);
};

/// A group sources send to (AudioSource::output). Loaded as a data asset from NAME.json:
///
///   {"type": "AudioMixerGroup",
///    "fields": {"volume": 0.8, "parameters": [{"name": "Distortion", "value": 0.4}]}}
///
/// or made in code with std::make_shared<AudioMixerGroup>().
class AudioMixerGroup final : public Asset {
public:
    /// 0 to 1, multiplied into the volume of every source sending here; read every frame.
    float volume = 1.0f;
    /// The named parameters, in the order they were first set.
    std::vector<MixerParameter> parameters;

    /// Sets a named parameter, adding it on first use (later sets of the same name do not
    /// allocate). An empty name or a value that is not finite is refused with an error line.
    bool SetFloat(std::string_view name, float value);
    /// The value of a named parameter; false (and `value` untouched) when it was never set.
    bool GetFloat(std::string_view name, float& value) const;

    /// Registers volume and parameters as fields.
    static void Describe(TypeBuilder& b);
};

} // namespace engine
