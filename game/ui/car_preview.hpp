#pragma once
// The garage's preview of one car: a copy of the car's own models (body, trim, lights,
// wheels) without its driving parts, dressed in a colour, a sticker set and a rim, standing
// on the showroom's turntable.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/data/car_id.hpp"

#include <cstdint>

namespace engine {
class MeshRenderer;
} // namespace engine

namespace game {

class CarPreview : public engine::Behaviour {
public:
    /// The body material's colour property.
    static constexpr const char* CLR = "_Color";

    // --- set in the scene ---
    /// The car's template (the one raced): its models are copied below this object.
    engine::Ref<engine::SceneObject> model;
    /// The catalogue's car this preview shows (its paint table and the profile's record).
    CarID carId = CarID::None;

    /// The body renderer of the copy (null until the models are copied).
    engine::MeshRenderer* Rend() const { return rend.Get(); }
    std::int32_t CurrColor() const { return _currClr; }
    std::int32_t CurrRim() const { return _currRim; }
    std::int32_t CurrSticker() const { return _currSticker; }
    void SetCurrRim(std::int32_t id);
    void SetCurrSticker(std::int32_t index);
    void UpdateColor(std::int32_t index);
    void UpdateRim(std::int32_t id) { SetCurrRim(id); }
    void UpdateSticker(std::int32_t index) { SetCurrSticker(index); }
    /// Colour, sticker set and rim at once.
    void ShowLook(std::int32_t colour, std::int32_t sticker, std::int32_t rim);
    void SetActive(bool state);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;

private:
    /// Copies the template's models once; later calls do nothing.
    void Build();
    void Dress();

    engine::Ref<engine::MeshRenderer> rend;
    bool built_ = false;
    std::int32_t _currClr = 0;
    std::int32_t _currRim = 0;
    std::int32_t _currSticker = 0;
};

} // namespace game
