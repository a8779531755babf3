#pragma once
// Dresses a racing car in the scene with its chosen colour, sticker set and rims, and the
// garage's paint table that both the garage previews and the raced cars read.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/color.hpp"
#include "game/data/car_id.hpp"

#include <cstdint>
#include <string>

namespace engine {
class MeshRenderer;
class SceneObject;
class TypeBuilder;
} // namespace engine

namespace game {

/// The paint of colour `index` on car `id`: 0 is the car's own factory colour, 1 to 14 the
/// garage's shared palette. An index outside 0..14 (a damaged save) gives the factory colour.
engine::Color CarPaint(CarID id, std::int32_t index);
/// The model of rim `index` ("models/vehicles/rim_2"), clamped to the four rims.
std::string RimModel(std::int32_t index);
/// The material of sticker set `index` ("materials/stickers/sticker_3"), clamped to the 17
/// sets.
std::string StickerMaterial(std::int32_t index);
/// Name of the object below a car's body that holds its sticker decals.
inline constexpr const char* kDecalsName = "Decals";

/// Paints `paint` (the body), lays the sticker decals on its flanks and roof and fits the rim
/// model to every wheel's "Rim" child below `car`, as the profile records the choices for
/// `carId`. A car the profile does not list keeps its factory look.
void DressCar(engine::SceneObject& car, engine::MeshRenderer* paint, CarID carId);
/// The same with the colour, sticker set and rim given: the garage preview shows an item
/// before it is bought.
void DressCar(engine::SceneObject& car, engine::MeshRenderer* paint, CarID carId,
              std::int32_t colour, std::int32_t sticker, std::int32_t rim);

/// On each racing car's body object. The blink effect hides and shows the body through
/// SetActive; a scene event calls ApplyCustomizations.
class CarCustomizations : public engine::Behaviour {
public:
    /// The renderer of the car's paintwork (set in the scene).
    engine::Ref<engine::MeshRenderer> paint;

    /// Shows or hides this object, the car's body.
    void SetActive(bool v);
    /// Paints the car (the object above this body), lays its stickers and fits its rims as
    /// the profile records them for `carId`.
    void ApplyCustomizations(std::int32_t carId);

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
