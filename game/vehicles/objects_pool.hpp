#pragma once
// The pool of reusable level objects: traffic cars, the rival car, coins, road timer
// sheets, checkpoints and short-lived effects, made once per world so that driving never
// creates or destroys scene objects.

#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "game/core/singleton.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

/// The kinds of pooled objects.
enum class ObjectType {
    BonusCoin = 0,
    PickupCoins = 1,
    Smoke = 2,
    Sparks = 3,
    SideCollision = 4,
    Checkpoint = 5,
    TrafficVehicle = 6,
    MultModeCar = 7,
    RoadTimerSheet = 8,
    Count = 9,
};

inline constexpr std::size_t kObjectTypeCount = static_cast<std::size_t>(ObjectType::Count);

/// The name of a kind as scene files and log lines write it ("TrafficVehicle").
std::string_view ObjectTypeName(ObjectType type);

/// One kind's copies, free and in use.
class Pool {
public:
    struct PoolObject {
        engine::Ref<engine::SceneObject> pooledItem;
        bool isFree = true;

        engine::SceneObject* Object() const { return pooledItem.Get(); }
    };

    explicit Pool(std::int32_t poolDim);

    /// Appends `go` as a free entry.
    void AddObject(engine::SceneObject& go);
    /// A free copy, marked used; the search starts at a random entry so that use spreads
    /// over every copy (and every template). Null when none is free or the pool is empty.
    engine::SceneObject* GetFreeObject();
    /// Detaches `freedObject` from its parent, then marks its entry free. An object the
    /// pool does not hold is only detached.
    void SetFreeObject(engine::SceneObject& freedObject);
    /// The same, marking the entry used.
    void SetUsedObject(engine::SceneObject& freedObject);

    std::vector<PoolObject> pool;

private:
    void Mark(engine::SceneObject& object, bool free);
};

/// Owns the copies of traffic cars, coins, effects and checkpoints, by kind. The set-up
/// (`poolList`) is scene data; free copies wait in the persistent scene, so they outlive
/// scene changes, until the next `DestroyPoolElements`; a copy in use is in the active
/// scene, whose physics it has to share.
class ObjectsPool : public Singleton<ObjectsPool> {
public:
    /// One kind's set-up: copies of each template, `quantity` per template.
    struct PoolData {
        ObjectType objType = ObjectType::BonusCoin;
        std::vector<engine::Ref<engine::SceneObject>> objTemplates;
        std::int32_t quantity = 0;

        static void Describe(engine::TypeBuilder& b);
    };

    std::vector<PoolData> poolList;
    /// One pool per configured kind; none for a kind with no copies to make.
    std::array<std::optional<Pool>, kObjectTypeCount> poolsByType;
    /// Copies made so far of each kind (names the next copy).
    std::array<std::int32_t, kObjectTypeCount> instancesCountersByType{};

    /// Fills the pools for a freshly loaded world.
    void AddNewItems() { FillPools(); }
    /// Builds every pool anew from `poolList`.
    void FillPools();
    /// Destroys every pooled copy and empties the pools, before a different world loads.
    void DestroyPoolElements();

    /// A free copy of `type`, activated and marked used; null, with one error line, when
    /// the kind has no pool.
    engine::SceneObject* RequestObject(ObjectType type);
    /// A free copy of an effect kind, activated and told (message "Spawn") to play at
    /// `spawnTransform` moved by `offset`, attached to it when `parentToTransform`.
    void RequestEffect(engine::Transform& spawnTransform, engine::Vector3 offset, ObjectType type,
                       bool parentToTransform);
    /// A free copy of an effect kind, activated and told ("SpawnInPoint") to play at
    /// `point`; `offset` is not used.
    void RequestEffectInPoint(const engine::Vector3& point, const engine::Vector3& offset,
                              ObjectType type);
    /// Takes `currObject` back into the pool of `type`: reset (traffic and rival cars),
    /// detached and deactivated. A kind without a pool leaves the object as it is, with an
    /// error line.
    void NotifyDestroyingParent(engine::SceneObject& currObject, ObjectType type);
    /// With no `parent`, every smoke and spark copy in use goes back; with one, the smoke
    /// copies attached directly under it.
    void NotifyDestroyingExplosion(engine::SceneObject* parent);
    /// Takes back an effect copy under the kind its EffectActivity names.
    void EffectFinshed(engine::SceneObject& effectGO);
    /// The same on the pool's next frame: for an effect switched off mid-play, whose tree
    /// is still being switched off.
    void EffectFinishedLater(engine::SceneObject& effectGO);

    static bool IsABonus(ObjectType checkType) { return checkType == ObjectType::BonusCoin; }
    /// Templates of the first entry of `type` (0 without one).
    int ObjectTypeTemplateCount(ObjectType type) const;
    bool IsObjectTemplateAvailable(ObjectType type) const {
        return ObjectTypeTemplateCount(type) != 0;
    }
    /// Template `index` of the first entry of `type`; null without one.
    engine::SceneObject* ObjectTypeToTemplate(ObjectType type, int index) const;

    /// A free copy of `type` (grown by one when none is free); null without a pool.
    engine::SceneObject* GetUnusedObject(ObjectType type);
    engine::SceneObject* GetUnusedObjectFromPool(Pool& pool);

    /// The pool of `type`, or null.
    Pool* PoolOf(ObjectType type);
    /// Whether `object` is a copy of `type` handed out and not yet back.
    bool InUse(const engine::SceneObject& object, ObjectType type);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;

private:
    const PoolData* EntryOf(ObjectType type) const;
    void InitializePool(std::int32_t quantity, ObjectType type);
    /// One inactive copy of template `templateIndex` of `type`, named and counted.
    engine::SceneObject* MakeCopy(ObjectType type, int templateIndex);
    /// A copy handed out goes into the active scene, where the level it plays in is.
    static engine::SceneObject* HandOut(engine::SceneObject* object);
    /// A copy taken back: inactive, and waiting in the persistent scene.
    static void Park(engine::SceneObject& object);
    /// Kinds that have an entry in the running set-up (with a pool or none).
    std::array<bool, kObjectTypeCount> listed_{};
    /// Effects to take back on the next frame.
    std::vector<engine::Ref<engine::SceneObject>> lateReturns_;
};

} // namespace game

template <>
struct engine::EnumNames<game::ObjectType> {
    static constexpr engine::EnumName<game::ObjectType> kNames[] = {
        {"BonusCoin", game::ObjectType::BonusCoin},
        {"PickupCoins", game::ObjectType::PickupCoins},
        {"Smoke", game::ObjectType::Smoke},
        {"Sparks", game::ObjectType::Sparks},
        {"SideCollision", game::ObjectType::SideCollision},
        {"Checkpoint", game::ObjectType::Checkpoint},
        {"TrafficVehicle", game::ObjectType::TrafficVehicle},
        {"MultModeCar", game::ObjectType::MultModeCar},
        {"RoadTimerSheet", game::ObjectType::RoadTimerSheet},
        {"Count", game::ObjectType::Count}};
};
