#include "game/data/car_customizations.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace game {

void CarCustomizations::SetActive(bool v) {
    Object().SetActive(v);
}

void CarCustomizations::ApplyCustomizations(std::int32_t /*carId*/) {}

void CarCustomizations::Describe(engine::TypeBuilder& b) {
    b.Field<&CarCustomizations::paint>("paint");
    b.Message<&CarCustomizations::SetActive>("SetActive");
    b.Message<&CarCustomizations::ApplyCustomizations>("ApplyCustomizations");
}

} // namespace game
