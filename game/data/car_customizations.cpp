#include "game/data/car_customizations.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/resources.hpp"
#include "game/data/player_data_persistant.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace game {

namespace {

constexpr engine::Color Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1.0f};
}

// The colour each car leaves the factory in (its body model is made white and tinted).
constexpr std::array<engine::Color, kLastCarID + 1> kFactoryPaint = {
    Rgb(0xff, 0x3b, 0x30), Rgb(0xff, 0x9f, 0x0a), Rgb(0xff, 0xd6, 0x0a), Rgb(0x0a, 0x84, 0xff),
    Rgb(0xff, 0x2d, 0x92), Rgb(0x30, 0xd1, 0x58), Rgb(0x64, 0xd2, 0xff), Rgb(0xbf, 0x5a, 0xf2),
    Rgb(0xff, 0x45, 0x3a), Rgb(0xf5, 0xa5, 0x24), Rgb(0xee, 0xf2, 0xfa)};

// Colours 1 to 14 of every car.
constexpr std::array<engine::Color, PlayerCustomizeData::CLR_COUNT - 1> kPalette = {
    Rgb(0xf4, 0xf6, 0xf8), Rgb(0x1c, 0x1f, 0x24), Rgb(0x9a, 0xa3, 0xad), Rgb(0xd9, 0x1e, 0x2a),
    Rgb(0xff, 0x7a, 0x1a), Rgb(0xff, 0xd2, 0x3f), Rgb(0x9b, 0xe5, 0x3c), Rgb(0x1f, 0x9d, 0x55),
    Rgb(0x1c, 0xc8, 0xb8), Rgb(0x4f, 0xb3, 0xff), Rgb(0x1f, 0x4f, 0xd8), Rgb(0x7b, 0x3f, 0xd9),
    Rgb(0xff, 0x5c, 0xb8), Rgb(0xc9, 0xa2, 0x4a)};

void FitRims(engine::SceneObject& object, const engine::AssetRef<engine::Mesh>& mesh) {
    for (std::size_t i = 0; i < object.GetTransform().ChildCount(); ++i) {
        engine::SceneObject& child = object.GetTransform().Child(i);
        if (child.Name() == "Rim")
            if (auto* r = child.FindComponent<engine::MeshRenderer>())
                r->mesh = mesh;
        FitRims(child, mesh);
    }
}

// The decals of a body: along each flank and across the roof, as fractions of the body's
// box (length along the car, height or width across it).
struct DecalPlace {
    const char* name;
    float side;   // -1 left flank, 1 right flank, 0 roof
    float length; // of the box's length
    float across; // of the box's height (flanks) or width (roof)
};
constexpr std::array<DecalPlace, 3> kDecals = {
    {{"Left", -1.0f, 0.78f, 0.34f}, {"Right", 1.0f, 0.78f, 0.34f}, {"Roof", 0.0f, 0.3f, 0.5f}}};
// How far a decal stands off the body, metres: enough that it never flickers through.
constexpr float kDecalLift = 0.012f;

engine::SceneObject& ChildNamed(engine::Engine& engine, engine::SceneObject& parent,
                                const char* name) {
    if (engine::SceneObject* found = parent.GetTransform().Find(name))
        return *found;
    return engine.CreateObject(name, &parent);
}

void FitStickers(engine::Engine& engine, engine::Resources& resources, engine::MeshRenderer& paint,
                 std::int32_t sticker) {
    const engine::Mesh* mesh = paint.mesh.get();
    if (mesh == nullptr)
        return;
    const engine::AssetRef<engine::Material> material =
        resources.Load<engine::Material>(StickerMaterial(sticker));
    if (!material)
        return;
    const engine::Bounds box = mesh->GetBounds();
    const engine::Vector3 size = box.Size();
    engine::SceneObject& decals = ChildNamed(engine, paint.Object(), kDecalsName);
    // The quad faces -z: turned a quarter about y it faces a flank, about x the sky.
    for (const DecalPlace& place : kDecals) {
        engine::SceneObject& decal = ChildNamed(engine, decals, place.name);
        engine::Transform& t = decal.GetTransform();
        if (place.side != 0.0f) {
            t.SetLocalPose(
                {box.center.x + place.side * (box.extents.x + kDecalLift),
                 box.center.y - size.y * 0.08f, box.center.z},
                engine::Quaternion::Euler(0.0f, place.side < 0.0f ? 90.0f : -90.0f, 0.0f),
                {size.z * place.length, size.y * place.across, 1.0f});
        } else {
            t.SetLocalPose({box.center.x, box.Max().y + kDecalLift, box.center.z},
                           engine::Quaternion::Euler(90.0f, 0.0f, 0.0f),
                           {size.x * place.across, size.z * place.length, 1.0f});
        }
        auto* r = decal.FindComponent<engine::MeshRenderer>();
        if (r == nullptr) {
            r = &decal.AddComponent<engine::MeshRenderer>();
            r->mesh = resources.Load<engine::Mesh>("primitives/quad");
        }
        r->materials = {material};
    }
}

} // namespace

engine::Color CarPaint(CarID id, std::int32_t index) {
    const auto car = static_cast<std::int32_t>(id);
    const engine::Color factory = car >= 0 && car <= kLastCarID
                                      ? kFactoryPaint[static_cast<std::size_t>(car)]
                                      : engine::Color::White();
    if (index < 1 || index >= PlayerCustomizeData::CLR_COUNT)
        return factory;
    return kPalette[static_cast<std::size_t>(index - 1)];
}

std::string RimModel(std::int32_t index) {
    std::string name = "models/vehicles/rim_";
    name.append(std::to_string(std::clamp(index, 0, PlayerCustomizeData::RIM_COUNT - 1)));
    return name;
}

std::string StickerMaterial(std::int32_t index) {
    std::string name = "materials/stickers/sticker_";
    name.append(std::to_string(std::clamp(index, 0, PlayerCustomizeData::STICKER_COUNT - 1)));
    return name;
}

void DressCar(engine::SceneObject& car, engine::MeshRenderer* paint, CarID carId,
              std::int32_t colour, std::int32_t sticker, std::int32_t rim) {
    if (paint == nullptr)
        if (engine::SceneObject* body = car.GetTransform().Find("Body"))
            paint = body->FindComponent<engine::MeshRenderer>();
    if (paint != nullptr)
        paint->color = CarPaint(carId, colour);
    engine::Engine* engine = engine::Engine::Current();
    auto* resources = engine ? engine->GetService<engine::Resources>() : nullptr;
    if (resources == nullptr)
        return;
    if (engine::AssetRef<engine::Mesh> mesh = resources->Load<engine::Mesh>(RimModel(rim)))
        FitRims(car, mesh);
    if (paint != nullptr)
        FitStickers(*engine, *resources, *paint, sticker);
}

void DressCar(engine::SceneObject& car, engine::MeshRenderer* paint, CarID carId) {
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    const auto record = profile.CarList().find(carId);
    if (record == profile.CarList().end()) {
        DressCar(car, paint, carId, 0, 0, 0);
        return;
    }
    const PlayerCustomizeData& data = record->second;
    DressCar(car, paint, carId, data.GetCurrentItemByIndex(CustomiztionType::Color),
             data.GetCurrentItemByIndex(CustomiztionType::Sticker),
             data.GetCurrentItemByIndex(CustomiztionType::Rim));
}

void CarCustomizations::SetActive(bool v) {
    Object().SetActive(v);
}

void CarCustomizations::ApplyCustomizations(std::int32_t carId) {
    engine::SceneObject* car = Object().GetTransform().Parent();
    DressCar(car ? *car : Object(), paint.Get(), static_cast<CarID>(carId));
}

void CarCustomizations::Describe(engine::TypeBuilder& b) {
    b.Field<&CarCustomizations::paint>("paint");
    b.Message<&CarCustomizations::SetActive>("SetActive");
    b.Message<&CarCustomizations::ApplyCustomizations>("ApplyCustomizations");
}

} // namespace game
