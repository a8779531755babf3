#pragma once
// Dresses a racing car in the scene with its chosen colour, rim and sticker.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>

namespace engine {
class MeshRenderer;
class TypeBuilder;
} // namespace engine

namespace game {

/// On each racing car's body object. The blink effect hides and shows the body through
/// SetActive; a scene event calls ApplyCustomizations.
class CarCustomizations : public engine::Behaviour {
public:
    /// The renderer of the car's paintwork (set in the scene).
    engine::Ref<engine::MeshRenderer> paint;

    /// Shows or hides this object, the car's body.
    void SetActive(bool v);
    /// Paints the car and fits its rims and stickers as the profile records them for
    /// `carId`. The colour table and the rim and sticker models are the garage previews';
    /// until the garage is in the game there is nothing to dress the car from and this
    /// does nothing.
    void ApplyCustomizations(std::int32_t carId);

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
