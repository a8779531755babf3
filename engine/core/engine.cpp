#include "engine/core/engine.hpp"

#include "engine/core/log.hpp"

#include <algorithm>

namespace engine {
namespace {

Engine* g_current = nullptr;

bool IsBehaviour(const Component& c) {
    return c.Type().IsBehaviour();
}

bool HandleLess(HandleId a, HandleId b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

// Maps handles of a copied tree's originals to their copies; `map` is sorted by original
// so a copied world of thousands of objects remaps in n log n.
class CopyRemapper final : public RefVisitor {
public:
    explicit CopyRemapper(const std::vector<std::pair<HandleId, HandleId>>& map)
        : map_(map) {}
    void Visit(HandleId& id) override {
        const auto it = std::lower_bound(map_.begin(), map_.end(), id,
                                         [](const std::pair<HandleId, HandleId>& e, HandleId key) {
                                             return HandleLess(e.first, key);
                                         });
        if (it != map_.end() && it->first == id)
            id = it->second;
    }

private:
    const std::vector<std::pair<HandleId, HandleId>>& map_;
};

} // namespace

// ---------------------------------------------------------------------------
// Construction and scenes

Engine::Engine(const Clock& clock, std::uint64_t seed)
    : previous_(g_current)
    , time_(clock)
    , random_(seed)
    , routines_(time_) {
    g_current = this;
    persistent_ = &CreateScene("(persistent)", Scene::Kind::Persistent);
    active_ = &CreateScene("Untitled");
    startQueue_.reserve(256);
    startBatch_.reserve(256);
    receivers_.reserve(256);
    calls_.reserve(64);
    freeList_.reserve(64);
    freeBatch_.reserve(64);
    deadComponents_.reserve(64);
    delayedDestroys_.reserve(64);
    for (StepList& list : steps_)
        list.items.reserve(1024);
}

Engine::~Engine() {
    // Disable before destroy, also here: every scene is torn down the same way as an
    // unload, persistent objects included.
    for (auto& scene : scenes_) {
        scene->root_->activeSelf_ = false;
        RefreshActive(*scene->root_);
    }
    for (auto& scene : scenes_)
        for (std::size_t i = scene->RootCount(); i-- > 0;)
            Destroy(scene->RootAt(i));
    FreeDestroyed();
    scenes_.clear();
    g_current = previous_;
}

Engine* Engine::Current() {
    return g_current;
}

template <class F>
void Engine::ForEachSystem(F&& call) {
    // By index over the list as it stands: a hook may add or remove systems (a scene
    // swap can create a component that registers one). An added system joins at the next
    // phase; a removed one leaves a hole, skipped here and closed once no pass runs.
    const std::size_t count = systems_.size();
    ++systemPasses_;
    for (std::size_t i = 0; i < count; ++i)
        if (EngineSystem* system = systems_[i])
            call(*system);
    if (--systemPasses_ == 0)
        systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
}

Scene& Engine::CreateScene(std::string_view name, Scene::Kind kind) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(*this, name, kind, scenesMade_++)));
    Scene& scene = *scenes_.back();
    scene.root_->activeInHierarchy_ = scene.IsLive();
    return scene;
}

void Engine::SetActiveScene(Scene& scene) {
    if (scene.GetKind() != Scene::Kind::Regular) {
        log::Error("SetActiveScene: \"{}\" is not a regular scene", scene.Name());
        return;
    }
    active_ = &scene;
}

void Engine::UnloadScene(Scene& scene) {
    if (&scene == persistent_) {
        log::Error("UnloadScene: the persistent scene cannot be unloaded");
        return;
    }
    ForEachSystem([&](EngineSystem& system) { system.SceneUnloading(scene); });
    // Every OnDisable of the scene runs before any OnDestroy.
    scene.root_->activeSelf_ = false;
    RefreshActive(*scene.root_);
    for (std::size_t i = scene.RootCount(); i-- > 0;)
        Destroy(scene.RootAt(i));
    scene.root_->destroyed_ = true;
    // An OnDestroy above may have made objects in this scene (while it was still the
    // active one); they go with it, and searches must not see them any more.
    index_.SetListed(*scene.root_, false);
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const auto& s) { return s.get() == &scene; });
    const bool wasActive = active_ == &scene;
    // The scene itself lives until the end of the frame: its destroyed objects still
    // point at it.
    deadScenes_.push_back(std::move(*it));
    scenes_.erase(it);
    if (wasActive) {
        active_ = nullptr;
        for (auto& s : scenes_)
            if (s->GetKind() == Scene::Kind::Regular)
                active_ = s.get();
        if (!active_)
            active_ = &CreateScene("Untitled");
    }
}

Scene& Engine::ReplaceScenes(std::string_view name) {
    std::vector<Scene*> old;
    for (auto& s : scenes_)
        if (s->GetKind() == Scene::Kind::Regular)
            old.push_back(s.get());
    Scene& fresh = CreateScene(name);
    active_ = &fresh;
    for (Scene* s : old)
        UnloadScene(*s);
    time_.MarkSceneLoaded();
    return fresh;
}

void Engine::KeepAcrossScenes(SceneObject& object) {
    MoveToScene(object, *persistent_);
}

void Engine::MoveToScene(SceneObject& object, Scene& scene) {
    SceneObject& root = object.transform_.Root();
    if (root.scene_ == &scene || root.destroyed_)
        return;
    Reparent(root, *scene.root_, scene.root_->transform_.children_.size());
    RefreshActive(root); // a tree taken from an assets scene comes to life here
}

void Engine::MoveRoots(Scene& from, Scene& to) {
    if (&from == &to)
        return;
    const std::vector<SceneObject*> moved = from.root_->transform_.children_;
    for (SceneObject* root : moved)
        Reparent(*root, *to.root_, to.root_->transform_.children_.size());
    // Flags for every tree first, so each one's hooks see the others active already.
    for (SceneObject* root : moved)
        UpdateActiveFlags(*root, to.root_->activeInHierarchy_);
    for (SceneObject* root : moved)
        if (!root->destroyed_)
            DeliverActivation(*root);
}

std::size_t Engine::ObjectCount() const {
    std::size_t n = 0;
    VisitObjects(true, [&](SceneObject&) {
        ++n;
        return true;
    });
    return n;
}

// ---------------------------------------------------------------------------
// Objects

SceneObject& Engine::MakeObject(Scene& scene, std::string_view name, SceneObject& parent) {
    auto* object = new SceneObject(scene, name);
    object->handle_ = HandleTable::Issue(object);
    object->transform_.parent_ = &parent;
    parent.transform_.children_.push_back(object);
    parent.transform_.ChildrenChanged();
    object->listed_ = parent.listed_;
    return *object;
}

SceneObject& Engine::CreateObject(std::string_view name, SceneObject* parent, Scene* scene) {
    Scene& target = parent ? *parent->scene_ : (scene ? *scene : *active_);
    SceneObject& object = MakeObject(target, name, parent ? *parent : *target.root_);
    RefreshActive(object);
    return object;
}

SceneObject& Engine::CopyTree(const SceneObject& source, Scene& scene, SceneObject& parent,
                              std::vector<std::pair<HandleId, HandleId>>& map,
                              std::vector<Component*>& clones) {
    SceneObject& copy = MakeObject(scene, source.name_, parent);
    copy.tag_ = source.tag_;
    copy.layer_ = source.layer_;
    copy.activeSelf_ = source.activeSelf_;
    const Transform& st = source.transform_;
    copy.transform_.SetLocalPose(st.localPosition_, st.localRotation_, st.localScale_);
    copy.components_.reserve(source.components_.size());
    copy.transform_.children_.reserve(source.transform_.children_.size());
    map.emplace_back(source.handle_, copy.handle_);
    for (const auto& component : source.components_) {
        if (component->destroyed_)
            continue;
        const ComponentType& type = component->Type();
        std::unique_ptr<Component> clone = type.Create();
        if (!clone) {
            log::Error("Copy: component {} on \"{}\" cannot be copied (no default constructor)",
                       type.Name(), source.name_);
            continue;
        }
        for (const FieldInfo& field : type.Fields())
            field.copy(static_cast<Component*>(clone.get()), component.get());
        clone->enabled_ = component->enabled_;
        clone->owner_ = &copy;
        clone->engine_ = this;
        clone->type_ = &type;
        clone->handle_ = HandleTable::Issue(clone.get());
        if (type.IsBehaviour())
            static_cast<Behaviour&>(*clone).stepMask_ = type.StepMask();
        map.emplace_back(component->handle_, clone->handle_);
        clones.push_back(clone.get());
        copy.components_.push_back(std::move(clone));
    }
    for (const SceneObject* child : source.transform_.children_)
        if (!child->destroyed_)
            CopyTree(*child, scene, copy, map, clones);
    return copy;
}

SceneObject& Engine::BuildCopy(const SceneObject& source, SceneObject* parent) {
    // Built under a detached, inactive holder so no life-cycle step runs before every
    // handle inside the copy points at the copies.
    Scene& scene = parent ? *parent->scene_ : *active_;
    SceneObject holder(scene, "(copy)");
    holder.activeSelf_ = false;
    // Reused buffers: copying runs no game code until the copy is complete, so they
    // cannot be needed twice at once.
    copyMap_.clear();
    copyClones_.clear();
    SceneObject& copy = CopyTree(source, scene, holder, copyMap_, copyClones_);
    std::sort(copyMap_.begin(), copyMap_.end(),
              [](const auto& a, const auto& b) { return HandleLess(a.first, b.first); });
    CopyRemapper remap(copyMap_);
    for (Component* clone : copyClones_)
        for (const FieldInfo& field : clone->Type().Fields())
            if (field.visitRefs)
                field.visitRefs(clone, remap);
    SceneObject& newParent = parent ? *parent : *scene.root_;
    Reparent(copy, newParent, newParent.transform_.children_.size());
    return copy;
}

SceneObject& Engine::Copy(const SceneObject& source, SceneObject* parent) {
    SceneObject& copy = BuildCopy(source, parent);
    if (!parent) {
        // At the root the local pose is the world pose: take the source's world pose.
        const Transform& st = source.transform_;
        copy.transform_.SetLocalPose(st.Position(), st.Rotation(), st.LossyScale());
    }
    RefreshActive(copy);
    return copy;
}

SceneObject& Engine::Copy(const SceneObject& source, const Vector3& position,
                          const Quaternion& rotation, SceneObject* parent) {
    SceneObject& copy = BuildCopy(source, parent);
    // Placed before its hooks run, so creation and enabling see where it stands.
    copy.transform_.SetPositionAndRotation(position, rotation);
    RefreshActive(copy);
    return copy;
}

void Engine::SetSceneOfTree(SceneObject& object, Scene& scene) {
    object.scene_ = &scene;
    for (SceneObject* child : object.transform_.children_)
        SetSceneOfTree(*child, scene);
}

void Engine::Reparent(SceneObject& object, SceneObject& newParent, std::size_t index) {
    if (SceneObject* old = object.transform_.parent_) {
        auto& siblings = old->transform_.children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
        old->transform_.ChildrenChanged();
    }
    auto& children = newParent.transform_.children_;
    index = std::min(index, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), &object);
    newParent.transform_.ChildrenChanged();
    object.transform_.parent_ = &newParent;
    if (object.scene_ != newParent.scene_)
        SetSceneOfTree(object, *newParent.scene_);
    // Into a live scene from a template, a copy's holder or an assets scene, or back.
    if (object.listed_ != newParent.listed_)
        index_.SetListed(object, newParent.listed_);
    object.transform_.MarkDirty();
}

void Engine::Destroy(SceneObject& object) {
    if (object.destroyed_ || object.isSceneRoot_)
        return;
    // Disable first: the whole tree goes inactive and every OnDisable runs, then every
    // OnDestroy, then the handles go.
    object.destroyed_ = true;
    UpdateActiveFlags(object, false);
    DeliverActivation(object);
    OnDestroyTree(object);
    if (SceneObject* parent = object.transform_.parent_) {
        auto& siblings = parent->transform_.children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
        parent->transform_.ChildrenChanged();
        object.transform_.parent_ = nullptr;
    }
    RevokeTree(object);
    freeList_.push_back(&object);
}

void Engine::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    delayedDestroys_.push_back({object.handle_, time_.ScaledNow() + double(delaySeconds)});
}

void Engine::Destroy(Component& component) {
    if (component.destroyed_)
        return;
    component.destroyed_ = true;
    index_.Remove(component);
    if (component.live_) {
        component.live_ = false;
        if (IsBehaviour(component))
            BecameDead(static_cast<Behaviour&>(component), false);
        component.OnDisable();
    }
    FinishComponent(component);
    HandleTable::Revoke(component.handle_);
    // Off the object's list at once, so counts and indices show live components only;
    // the memory waits for the end of the frame like a destroyed object's. An object
    // being destroyed whole keeps its list: it is freed with it.
    SceneObject& owner = *component.owner_;
    if (owner.destroyed_)
        return;
    auto& list = owner.components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &component) {
            deadComponents_.push_back(std::move(*it));
            list.erase(it);
            ++owner.componentsStamp_;
            break;
        }
}

void Engine::FinishComponent(Component& component) {
    if (IsBehaviour(component)) {
        auto& b = static_cast<Behaviour&>(component);
        Unregister(b);
        routines_.StopAll(b);
        CancelCalls(b, {});
    }
    if (component.created_)
        component.OnDestroy();
}

void Engine::OnDestroyTree(SceneObject& object) {
    object.destroyed_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_)
            continue;
        c.destroyed_ = true;
        index_.Remove(c);
        FinishComponent(c);
    }
    for (std::size_t i = 0; i < object.transform_.children_.size(); ++i)
        OnDestroyTree(*object.transform_.children_[i]);
}

void Engine::RevokeTree(SceneObject& object) {
    // Unlisting here too takes out what OnDestroy handlers added to objects of the tree
    // that were past already.
    object.listed_ = false;
    for (const auto& c : object.components_) {
        index_.Remove(*c);
        HandleTable::Revoke(c->handle_);
    }
    HandleTable::Revoke(object.handle_);
    for (SceneObject* child : object.transform_.children_)
        RevokeTree(*child);
}

void Engine::FreeDestroyed() {
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= time_.ScaledNow() + 1e-9) {
            const HandleId id = delayedDestroys_[i].object;
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            if (auto* o = static_cast<SceneObject*>(HandleTable::Resolve(id)))
                Destroy(*o);
        } else {
            ++i;
        }
    }
    // Freeing can run destructors that destroy more; loop until nothing is left.
    while (!freeList_.empty()) {
        freeBatch_.swap(freeList_);
        for (SceneObject* o : freeBatch_)
            delete o;
        freeBatch_.clear();
    }
    deadComponents_.clear();
    // Unloaded scenes go last: objects destroyed with them may still have asked for
    // their scene during the frame.
    deadScenes_.clear();
}

// ---------------------------------------------------------------------------
// Life cycle

void Engine::UpdateActiveFlags(SceneObject& object, bool parentActive) {
    object.activeInHierarchy_ = parentActive && object.activeSelf_ && !object.destroyed_;
    for (SceneObject* child : object.transform_.children_)
        UpdateActiveFlags(*child, object.activeInHierarchy_);
}

void Engine::RefreshActive(SceneObject& object) {
    const SceneObject* parent = object.transform_.parent_;
    const bool parentActive =
        object.isSceneRoot_ ? object.scene_->IsLive() : (parent && parent->activeInHierarchy_);
    // Flags first, for the whole tree, so handlers see the final state everywhere;
    // then the hooks, depth first.
    UpdateActiveFlags(object, parentActive);
    DeliverActivation(object);
}

void Engine::DeliverActivation(SceneObject& object) {
    // Handlers may re-enter (activate, deactivate, destroy, add or reparent objects).
    // The walk is idempotent, so when a handler changes the list of children it simply
    // starts that list again.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        const std::uint32_t stamp = object.componentsStamp_;
        SyncComponent(*object.components_[i]);
        if (stamp != object.componentsStamp_)
            i = static_cast<std::size_t>(-1);
    }
    auto& children = object.transform_.children_;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::uint64_t stamp = object.transform_.childrenStamp_;
        DeliverActivation(*children[i]);
        if (stamp != object.transform_.childrenStamp_)
            i = static_cast<std::size_t>(-1);
    }
}

void Engine::SyncComponent(Component& c) {
    if (c.destroyed_)
        return;
    const SceneObject& owner = *c.owner_;
    if (owner.activeInHierarchy_ && !c.created_) {
        c.created_ = true;
        c.OnCreate();
        if (c.destroyed_)
            return;
    }
    const bool want = owner.activeInHierarchy_ && c.enabled_;
    if (want && !c.live_) {
        c.live_ = true;
        if (IsBehaviour(c))
            BecameLive(static_cast<Behaviour&>(c));
        c.OnEnable();
    } else if (!want && c.live_) {
        c.live_ = false;
        if (IsBehaviour(c))
            BecameDead(static_cast<Behaviour&>(c), !owner.activeInHierarchy_);
        c.OnDisable();
    } else if (!owner.activeInHierarchy_ && c.created_ && IsBehaviour(c)) {
        // A disabled behaviour keeps its routines and calls only while its object stays
        // active.
        auto& b = static_cast<Behaviour&>(c);
        routines_.StopAll(b);
        CancelCalls(b, {});
    }
}

void Engine::BecameLive(Behaviour& b) {
    constexpr std::uint32_t kAppEvents = kStepAppPause | kStepAppFocus | kStepAppQuit;
    // Application events reach a behaviour from its enabling; steps only once started.
    Register(b, b.stepMask_ & (b.started_ ? ~0u : kAppEvents));
    if (!b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        startQueue_.push_back(b.handle_);
    }
}

void Engine::BecameDead(Behaviour& b, bool objectInactive) {
    Unregister(b);
    // Disabling a behaviour leaves its routines running; deactivating its object stops them.
    if (objectInactive) {
        routines_.StopAll(b);
        CancelCalls(b, {});
    }
}

void Engine::Register(Behaviour& b, std::uint32_t mask) {
    for (int k = 0; k < kStepListCount; ++k) {
        if ((mask & (1u << k)) == 0 || b.stepSlots_[k] >= 0)
            continue;
        StepList& list = steps_[k];
        b.stepSlots_[k] = static_cast<std::int32_t>(list.items.size());
        list.items.push_back(&b);
    }
}

void Engine::Unregister(Behaviour& b) {
    for (int k = 0; k < kStepListCount; ++k) {
        if (b.stepSlots_[k] < 0)
            continue;
        steps_[k].items[static_cast<std::size_t>(b.stepSlots_[k])] = nullptr;
        ++steps_[k].holes;
        b.stepSlots_[k] = -1;
    }
}

void Engine::CompactList(int k) {
    StepList& list = steps_[k];
    if (list.holes == 0)
        return;
    std::size_t j = 0;
    for (Behaviour* b : list.items)
        if (b) {
            b->stepSlots_[k] = static_cast<std::int32_t>(j);
            list.items[j++] = b;
        }
    list.items.resize(j);
    list.holes = 0;
}

void Engine::FlushStarts() {
    // Starts queued by a start run in the same flush, so every pending start is done
    // before the steps that follow.
    while (!startQueue_.empty()) {
        startBatch_.swap(startQueue_);
        for (HandleId id : startBatch_) {
            auto* b = static_cast<Behaviour*>(HandleTable::Resolve(id));
            if (!b)
                continue;
            b->startQueued_ = false;
            if (!b->live_ || b->started_)
                continue; // disabled again before its start: it queues anew when enabled
            b->started_ = true;
            b->OnStart();
            if (b->live_ && !b->destroyed_)
                Register(*b, b->stepMask_);
        }
        startBatch_.clear();
    }
}

template <class Hook>
void Engine::RunStep(int k, Hook hook) {
    // Behaviours registered during the pass wait for the next one. A pass may nest (an
    // application event sent from a handler of the same event): only the outermost
    // pass compacts, so indices stay valid for every pass in progress.
    StepList& list = steps_[k];
    const std::size_t count = list.items.size();
    ++list.depth;
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* b = list.items[i])
            hook(*b);
    if (--list.depth == 0)
        CompactList(k);
}

void Engine::RunFrame() {
    time_.BeginFrame();
    ForEachSystem([](EngineSystem& system) { system.BeginFrame(); });
    while (time_.NextFixedStep()) {
        FlushStarts();
        time_.SetInPhysicsStep(true);
        RunStep(0, [](Behaviour& b) { b.OnPhysicsStep(); });
        ForEachSystem([&](EngineSystem& system) { system.FixedStep(time_.FixedStep()); });
        time_.SetInPhysicsStep(false);
    }
    FlushStarts();
    RunStep(1, [](Behaviour& b) { b.OnFrame(); });
    ForEachSystem([](EngineSystem& system) { system.FrameStep(); });
    RunDueCalls();
    routines_.ResumeWaiting();
    RunStep(2, [](Behaviour& b) { b.OnAfterFrame(); });
    ForEachSystem([&](EngineSystem& system) { system.Render(); });
    routines_.ResumeEndOfFrame();
    ForEachSystem([](EngineSystem& system) { system.EndFrame(); });
    FreeDestroyed();
}

void Engine::AddSystem(EngineSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end())
        systems_.push_back(&system);
}

void Engine::RemoveSystem(EngineSystem& system) {
    const auto it = std::find(systems_.begin(), systems_.end(), &system);
    if (it == systems_.end())
        return;
    if (systemPasses_ > 0)
        *it = nullptr;
    else
        systems_.erase(it);
}

// ---------------------------------------------------------------------------
// Services

void Engine::SetServiceSlot(TypeKey key, void* service) {
    for (auto it = services_.begin(); it != services_.end(); ++it)
        if (it->first == key) {
            if (service)
                it->second = service;
            else
                services_.erase(it);
            return;
        }
    if (service)
        services_.emplace_back(key, service);
}

void* Engine::GetServiceSlot(TypeKey key) const {
    for (const auto& [k, service] : services_)
        if (k == key)
            return service;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Application events

void Engine::NotifyAppPause(bool paused) {
    if (paused == appPaused_)
        return;
    appPaused_ = paused;
    RunStep(3, [paused](Behaviour& b) { b.OnAppPause(paused); });
    ForEachSystem([&](EngineSystem& system) { system.AppPause(paused); });
}

void Engine::NotifyAppFocus(bool focused) {
    RunStep(4, [focused](Behaviour& b) { b.OnAppFocus(focused); });
}

void Engine::Shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    NotifyAppPause(true);
    RunStep(5, [](Behaviour& b) { b.OnAppQuit(); });
    ForEachSystem([&](EngineSystem& system) { system.AppQuit(); });
    for (std::size_t i = scenes_.size(); i-- > 0;)
        if (scenes_[i].get() != persistent_)
            UnloadScene(*scenes_[i]);
    persistent_->root_->activeSelf_ = false;
    RefreshActive(*persistent_->root_);
    for (std::size_t i = persistent_->RootCount(); i-- > 0;)
        Destroy(persistent_->RootAt(i));
    FreeDestroyed();
}

// ---------------------------------------------------------------------------
// Searches

SceneObject* Engine::Find(std::string_view nameOrPath) const {
    for (const auto& scene : scenes_)
        if (scene->IsLive())
            if (SceneObject* found = scene->Find(nameOrPath))
                return found;
    return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    const auto index = tags_.Find(tag);
    if (!index) {
        log::Error("FindWithTag: tag \"{}\" is not defined", tag);
        return nullptr;
    }
    SceneObject* found = nullptr;
    VisitObjects(false, [&](SceneObject& o) {
        if (o.tag_ == *index)
            found = &o;
        return found == nullptr;
    });
    return found;
}

void Engine::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    const auto index = tags_.Find(tag);
    if (!index) {
        log::Error("FindAllWithTag: tag \"{}\" is not defined", tag);
        return;
    }
    VisitObjects(false, [&](SceneObject& o) {
        if (o.tag_ == *index)
            out.push_back(&o);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Messages

void Engine::CollectReceivers(SceneObject& object, MessageId name, bool broadcast) {
    if (!object.activeInHierarchy_)
        return;
    for (const auto& c : object.components_) {
        if (c->destroyed_)
            continue;
        if (const MessageHandler* h = c->Type().FindHandler(name))
            receivers_.push_back({c.get(), c->handle_, h});
    }
    if (broadcast)
        for (SceneObject* child : object.transform_.children_)
            CollectReceivers(*child, name, true);
}

void Engine::Dispatch(SceneObject& target, MessageId name, const MessageArg& arg, Receiver receiver,
                      bool broadcast) {
    // Nested sends append after this one's receivers and cut back to their own start,
    // so one buffer serves every depth without allocating.
    const std::size_t begin = receivers_.size();
    CollectReceivers(target, name, broadcast);
    const std::size_t end = receivers_.size();
    if (begin == end && receiver == Receiver::Required)
        log::Error("message \"{}\" sent to \"{}\" has no receiver", name.Name(), target.name_);
    for (std::size_t i = begin; i < end; ++i) {
        const MessageTarget r = receivers_[i];
        if (!HandleTable::Resolve(r.handle))
            continue; // destroyed by an earlier handler
        if (r.handler->argType && r.handler->argType != arg.type) {
            log::Error("message \"{}\" to {} on \"{}\" takes {} but was sent with {}", name.Name(),
                       r.component->Type().Name(), r.component->owner_->name_,
                       r.handler->argTypeName, arg.Empty() ? "no argument" : arg.typeName);
            continue;
        }
        r.handler->invoke(*r.component, arg);
    }
    receivers_.resize(begin);
}

// ---------------------------------------------------------------------------
// Delayed calls

void Engine::ScheduleCall(Behaviour& b, MessageId method, float delay, float interval,
                          bool repeat) {
    if (!b.owner_->activeInHierarchy_) {
        log::Error("CallLater: \"{}\" is inactive, so {} cannot be called on it", b.owner_->name_,
                   method.Name());
        return;
    }
    const MessageHandler* handler = b.Type().FindHandler(method);
    if (!handler) {
        log::Error("CallLater: {} has no method \"{}\"", b.Type().Name(), method.Name());
        return;
    }
    if (handler->argType) {
        log::Error("CallLater: {}.{} takes an argument ({}); only methods without one can be "
                   "called later",
                   b.Type().Name(), method.Name(), handler->argTypeName);
        return;
    }
    if (repeat && interval <= 0) {
        log::Error("CallRepeating: interval must be positive (got {}); calling once", interval);
        repeat = false;
    }
    calls_.push_back({b.handle_, &b, method, time_.ScaledNow() + double(std::max(delay, 0.0f)),
                      interval, repeat, true});
}

void Engine::CancelCalls(const Behaviour& b, MessageId method) {
    if (calls_.empty())
        return;
    for (PendingCall& call : calls_)
        if (call.active && call.behaviour == &b && (method.IsNull() || call.method == method))
            call.active = false;
}

bool Engine::IsCallPending(const Behaviour& b, MessageId method) const {
    for (const PendingCall& call : calls_)
        if (call.active && call.behaviour == &b && (method.IsNull() || call.method == method))
            return true;
    return false;
}

void Engine::RunDueCalls() {
    const double now = time_.ScaledNow() + 1e-9;
    const std::size_t count = calls_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A repeating call with an interval shorter than the frame runs as many times as
        // it fell due, so its rate does not depend on the frame rate.
        while (calls_[i].active && calls_[i].due <= now) {
            auto* b = static_cast<Behaviour*>(HandleTable::Resolve(calls_[i].owner));
            if (!b) {
                calls_[i].active = false;
                break;
            }
            if (calls_[i].repeat)
                calls_[i].due += calls_[i].interval;
            else
                calls_[i].active = false;
            if (const MessageHandler* h = b->Type().FindHandler(calls_[i].method))
                h->invoke(*b, MessageArg{});
        }
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [](const PendingCall& c) { return !c.active; }),
                 calls_.end());
}

} // namespace engine
