/*
 * Keeps ready-made copies of the scene's templates, one pool per kind, and lends them out instead
 * of creating objects during play. FillPools makes the copies switched off; a request marks one as
 * used, moves it to the active scene and switches it on, and a return frees it, switches it off
 * and parks it in the persistent scene. A kind whose copies are all in use grows by one copy per
 * request. Effects can also queue their return, which OnFrame carries out once it has checked that
 * the copy is still out and not playing.
 */
#include "game/vehicles/objects_pool.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/vehicles/effect_activity.hpp"

#include <string>

namespace game {

namespace {

std::size_t Index(ObjectType type) {
    return static_cast<std::size_t>(type);
}

// The kind can come from scene data, so it is checked before it indexes the per-kind arrays. A
// negative value turns into a huge index and fails as well.
bool Valid(ObjectType type) {
    return Index(type) < kObjectTypeCount;
}

const engine::MessageId kSpawn{"Spawn"};
const engine::MessageId kSpawnInPoint{"SpawnInPoint"};
const engine::MessageId kOnReset{"OnReset"};
const engine::MessageId kOnStartGame{"OnStartGame"};
const engine::MessageId kOnResetVehicle{"OnResetVehicle"};

} // namespace

std::string_view ObjectTypeName(ObjectType type) {
    for (const auto& entry : engine::EnumNames<ObjectType>::kNames)
        if (entry.value == type)
            return entry.name;
    return "?";
}

// --- Pool -------------------------------------------------------------------------------

Pool::Pool(std::int32_t poolDim) {
    // Only reserves room; the copies arrive through AddObject.
    pool.reserve(poolDim > 0 ? static_cast<std::size_t>(poolDim) : 0);
}

// Every entry starts out free, so a copy made to answer a request must be marked as used right
// after it is added.
void Pool::AddObject(engine::SceneObject& go) {
    pool.push_back({engine::Ref<engine::SceneObject>(&go), true});
}

engine::SceneObject* Pool::GetFreeObject() {
    const int count = static_cast<int>(pool.size());
    // An empty pool has no start to draw.
    if (count == 0)
        return nullptr;
    engine::Engine* engine = engine::Engine::Current();
    // Copies lie in the pool grouped by template, so a random start varies which template is
    // handed out. The walk then wraps round to see each entry once: with 4 entries and a start at
    // 2 it looks at 2, 3, 0, 1.
    int at = engine ? engine->Rng().Range(0, count) : 0;
    for (int looked = 0; looked < count; ++looked, at = (at + 1) % count) {
        PoolObject& entry = pool[static_cast<std::size_t>(at)];
        // An entry whose object is gone is passed over even if it is marked free.
        if (entry.isFree && entry.Object()) {
            entry.isFree = false;
            return entry.Object();
        }
    }
    return nullptr;
}

void Pool::Mark(engine::SceneObject& object, bool free) {
    // Detaching happens before the search, so an object that is not in this pool also loses its
    // parent, though no entry changes.
    object.GetTransform().SetParent(nullptr);
    for (PoolObject& entry : pool)
        if (entry.Object() == &object) {
            entry.isFree = free;
            return;
        }
}

void Pool::SetFreeObject(engine::SceneObject& freedObject) {
    Mark(freedObject, true);
}

void Pool::SetUsedObject(engine::SceneObject& freedObject) {
    Mark(freedObject, false);
}

// --- ObjectsPool --------------------------------------------------------------------------

void ObjectsPool::PoolData::Describe(engine::TypeBuilder& b) {
    b.Field<&PoolData::objType>("objType");
    b.Field<&PoolData::objTemplates>("objTemplates");
    b.Field<&PoolData::quantity>("quantity");
}

void ObjectsPool::Describe(engine::TypeBuilder& b) {
    b.Field<&ObjectsPool::poolList>("poolList");
}

const ObjectsPool::PoolData* ObjectsPool::EntryOf(ObjectType type) const {
    for (const PoolData& entry : poolList)
        if (entry.objType == type)
            return &entry;
    return nullptr;
}

int ObjectsPool::ObjectTypeTemplateCount(ObjectType type) const {
    const PoolData* entry = EntryOf(type);
    return entry ? static_cast<int>(entry->objTemplates.size()) : 0;
}

engine::SceneObject* ObjectsPool::ObjectTypeToTemplate(ObjectType type, int index) const {
    const PoolData* entry = EntryOf(type);
    if (!entry || index < 0 || index >= static_cast<int>(entry->objTemplates.size()))
        return nullptr;
    return entry->objTemplates[static_cast<std::size_t>(index)].Get();
}

// Null means the kind is out of range or was given no pool. The pointer goes stale when FillPools
// resets the pools.
Pool* ObjectsPool::PoolOf(ObjectType type) {
    if (!Valid(type) || !poolsByType[Index(type)])
        return nullptr;
    return &*poolsByType[Index(type)];
}

void ObjectsPool::FillPools() {
    // Resetting a pool only forgets its copies; DestroyPoolElements is what destroys them.
    for (auto& pool : poolsByType)
        pool.reset();
    instancesCountersByType.fill(0);
    listed_.fill(false);
    lateReturns_.reserve(16);
    for (const PoolData& entry : poolList) {
        if (!Valid(entry.objType)) {
            engine::log::Error("ObjectsPool: the pool list names no kind of object ({})",
                               static_cast<int>(entry.objType));
            continue;
        }
        // A kind listed twice keeps its first entry (the lookups all read the first too).
        if (listed_[Index(entry.objType)]) {
            engine::log::Error("ObjectsPool: {} is listed twice; its first entry is kept",
                               ObjectTypeName(entry.objType));
            continue;
        }
        InitializePool(entry.quantity, entry.objType);
    }
}

void ObjectsPool::InitializePool(std::int32_t quantity, ObjectType type) {
    const std::size_t k = Index(type);
    // Set before the early return, so a kind listed first with a quantity of 0 still counts as
    // listed, and a second entry for it is refused.
    listed_[k] = true;
    instancesCountersByType[k] = 0;
    const int templates = ObjectTypeTemplateCount(type);
    if (quantity <= 0 || templates == 0)
        return; // a pool of none: requests of the kind find nothing
    // The quantity is per template: 5 copies of 3 templates make a pool of 15.
    poolsByType[k].emplace(quantity * templates);
    for (int t = 0; t < templates; ++t)
        for (std::int32_t i = 0; i < quantity; ++i)
            if (engine::SceneObject* copy = MakeCopy(type, t))
                poolsByType[k]->AddObject(*copy);
}

engine::SceneObject* ObjectsPool::MakeCopy(ObjectType type, int templateIndex) {
    engine::SceneObject* source = ObjectTypeToTemplate(type, templateIndex);
    engine::Engine* engine = engine::Engine::Current();
    if (!source || !engine)
        return nullptr;
    const std::size_t k = Index(type);
    engine::SceneObject& copy =
        engine->Copy(*source, engine::Vector3::Zero(), engine::Quaternion::Identity());
    // The first number runs on through the whole kind, the second is the template: with 2 copies
    // each of 2 templates the names end in _0_0, _1_0, _2_1 and _3_1. NotifyDestroyingExplosion
    // finds smoke by its name, so the kind's name has to stay in it.
    copy.SetName(std::string(ObjectTypeName(type)) + "_" +
                 std::to_string(instancesCountersByType[k]) + "_" + std::to_string(templateIndex));
    // EffectFinshed and OnFrame learn from this component which pool an effect belongs to, so
    // smoke and sparks get one even if their template has none.
    if (type == ObjectType::Smoke || type == ObjectType::Sparks) {
        EffectActivity* effect = copy.FindComponent<EffectActivity>();
        if (!effect)
            effect = &copy.AddComponent<EffectActivity>();
        effect->effectType = type;
    }
    engine->KeepAcrossScenes(copy);
    copy.SetActive(false);
    ++instancesCountersByType[k];
    return &copy;
}

engine::SceneObject* ObjectsPool::GetUnusedObjectFromPool(Pool& pool) {
    return pool.GetFreeObject();
}

void ObjectsPool::Park(engine::SceneObject& object) {
    object.SetActive(false);
    if (engine::Engine* engine = engine::Engine::Current())
        engine->KeepAcrossScenes(object);
}

engine::SceneObject* ObjectsPool::HandOut(engine::SceneObject* object) {
    // Objects of different scenes never touch: a copy in use joins the level's scene, so
    // that the player's car hits traffic and collects coins; a free copy waits in the
    // persistent scene again (Park).
    if (object)
        if (engine::Engine* engine = engine::Engine::Current())
            engine->MoveToScene(*object, engine->ActiveScene());
    return object;
}

// The copy comes back marked as used but possibly still switched off; the callers here switch it
// on. A kind without a pool gets null and never grows.
engine::SceneObject* ObjectsPool::GetUnusedObject(ObjectType type) {
    Pool* pool = PoolOf(type);
    if (!pool)
        return nullptr;
    if (engine::SceneObject* found = GetUnusedObjectFromPool(*pool))
        return HandOut(found);
    engine::log::Info("Pool limit exceeded for {} Increasing size of pool now!",
                      ObjectTypeName(type));
    // Growth adds one copy: traffic draws its template at random so that the cars stay mixed,
    // while other kinds use their first template.
    int templateIndex = 0;
    if (type == ObjectType::TrafficVehicle)
        if (engine::Engine* engine = engine::Engine::Current())
            templateIndex = engine->Rng().Range(0, ObjectTypeTemplateCount(type));
    engine::SceneObject* copy = MakeCopy(type, templateIndex);
    if (!copy)
        return nullptr;
    pool->AddObject(*copy);
    // Without this the new entry would still be free, and the next request could hand out the same
    // copy twice.
    pool->SetUsedObject(*copy);
    return HandOut(copy);
}

// Unlike the effect requests, which skip a missing copy without an error, this one logs it before
// returning null.
engine::SceneObject* ObjectsPool::RequestObject(ObjectType type) {
    engine::SceneObject* object = GetUnusedObject(type);
    if (!object) {
        // Every caller skips a missing object; the line says which set-up is missing.
        engine::log::Error("ObjectsPool: no {} to hand out: the pool list has no copies of it",
                           ObjectTypeName(type));
        return nullptr;
    }
    object->SetActive(true);
    return object;
}

void ObjectsPool::RequestEffect(engine::Transform& spawnTransform, engine::Vector3 offset,
                                ObjectType type, bool parentToTransform) {
    engine::SceneObject* effect = GetUnusedObject(type);
    if (!effect)
        return;
    // Smoke rises from a metre above the point it is asked for.
    if (type == ObjectType::Smoke)
        offset.y += 1.0f;
    effect->SetActive(true);
    EffectActivity::EffectSpawnParameters spawn;
    spawn.spawnTransform = &spawnTransform.Object();
    spawn.spawnOffset = offset;
    // The point is worked out now, from where the transform stands at the request; the object
    // itself is passed along too, for effects that attach to it.
    spawn.spawnPoint = spawnTransform.Position() + offset;
    spawn.shouldParentToTransform = parentToTransform;
    effect->Send(kSpawn, spawn, engine::Receiver::Optional);
}

// The point is used as given: smoke is not lifted here, and the second vector is not read.
void ObjectsPool::RequestEffectInPoint(const engine::Vector3& point, const engine::Vector3&,
                                       ObjectType type) {
    engine::SceneObject* effect = GetUnusedObject(type);
    if (!effect)
        return;
    effect->SetActive(true);
    effect->Send(kSpawnInPoint, point, engine::Receiver::Optional);
}

void ObjectsPool::NotifyDestroyingParent(engine::SceneObject& currObject, ObjectType type) {
    // Cars go back reset: the rival to its start, traffic to its lane and then its start.
    if (type == ObjectType::MultModeCar) {
        currObject.Send(kOnResetVehicle, engine::Receiver::Optional);
    } else if (type == ObjectType::TrafficVehicle) {
        currObject.Send(kOnReset, engine::Receiver::Optional);
        currObject.Send(kOnStartGame, engine::Receiver::Optional);
    }
    Pool* pool = PoolOf(type);
    // Without a pool the object is left as it is, neither detached nor switched off.
    if (!pool) {
        engine::log::Error("ERROR - NO OBJECTS FOUND IN POOL Of Name>>> {}", currObject.Name());
        return;
    }
    // Freeing comes first because it detaches the copy from its parent; Park then moves it to the
    // persistent scene on its own.
    pool->SetFreeObject(currObject);
    Park(currObject);
}

void ObjectsPool::NotifyDestroyingExplosion(engine::SceneObject* parent) {
    // No parent means a full clear: every smoke and spark in use goes back, wherever it is
    // attached. With a parent, only its direct children with "Smoke" in their name do.
    if (!parent) {
        for (ObjectType type : {ObjectType::Smoke, ObjectType::Sparks}) {
            Pool* pool = PoolOf(type);
            if (!pool)
                continue;
            for (Pool::PoolObject& entry : pool->pool)
                if (!entry.isFree && entry.Object()) {
                    engine::SceneObject& object = *entry.Object();
                    // This changes a flag in the entry but never the vector's size, so the loop
                    // around it stays valid. With the entry already free when Park switches the
                    // effect off, a late return queued for it finds nothing left to do in OnFrame.
                    pool->SetFreeObject(object);
                    Park(object);
                }
        }
        return;
    }
    Pool* smoke = PoolOf(ObjectType::Smoke);
    engine::Transform& t = parent->GetTransform();
    // Freeing detaches the child, so walk from the last child back.
    for (std::size_t i = t.ChildCount(); i-- > 0;) {
        engine::SceneObject& child = t.Child(i);
        if (child.Name().find("Smoke") == std::string::npos)
            continue;
        if (smoke)
            smoke->SetFreeObject(child);
        Park(child);
    }
}

// An object without an EffectActivity is ignored, since nothing tells which pool it came from.
void ObjectsPool::EffectFinshed(engine::SceneObject& effectGO) {
    if (EffectActivity* effect = effectGO.FindComponent<EffectActivity>())
        NotifyDestroyingParent(effectGO, effect->effectType);
}

// An object that is not in the kind's pool counts as not in use, so OnFrame leaves it alone.
bool ObjectsPool::InUse(const engine::SceneObject& object, ObjectType type) {
    if (Pool* pool = PoolOf(type))
        for (const Pool::PoolObject& entry : pool->pool)
            if (entry.Object() == &object)
                return !entry.isFree;
    return false;
}

void ObjectsPool::EffectFinishedLater(engine::SceneObject& effectGO) {
    // Queuing the same effect twice does no harm: the first return frees its entry, and the second
    // then finds it not in use. The queue holds references, so an effect destroyed in the meantime
    // is skipped.
    lateReturns_.emplace_back(&effectGO);
}

void ObjectsPool::OnFrame() {
    if (lateReturns_.empty())
        return;
    // One handed out again since (playing, or already back) stays where it is.
    for (const auto& ref : lateReturns_)
        if (engine::SceneObject* effect = ref.Get())
            if (const EffectActivity* fx = effect->FindComponent<EffectActivity>();
                fx && !fx->Playing() && InUse(*effect, fx->effectType))
                EffectFinshed(*effect);
    // Clearing keeps the vector's capacity, so the room reserved in FillPools serves again on
    // later frames.
    lateReturns_.clear();
}

void ObjectsPool::DestroyPoolElements() {
    engine::Engine* engine = engine::Engine::Current();
    for (auto& pool : poolsByType) {
        if (!pool)
            continue;
        for (Pool::PoolObject& entry : pool->pool)
            if (engine::SceneObject* object = entry.Object(); object && engine)
                engine->Destroy(*object);
        // The pool itself stays, only empty, so a later request for the kind still finds it and
        // grows it from the templates.
        pool->pool.clear();
    }
}

} // namespace game
