#pragma once
// The engine: scenes, objects, the frame loop, time, random numbers, messages and
// application events.

#include "engine/core/behaviour.hpp"
#include "engine/core/component_index.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/type_key.hpp"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Clock;

/// A module that takes part in the frame loop (physics, rendering, audio). Systems run
/// in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Once per frame, first thing after the frame's time is read and before any step: where
    /// input applies the events that arrived since the last frame.
    virtual void BeginFrame() {}
    /// Once per fixed step, after every behaviour's OnPhysicsStep; a physics system steps
    /// its world and delivers contact hooks here.
    virtual void FixedStep(float /*stepSeconds*/) {}
    /// Once per frame, after every OnFrame and before delayed calls and routines waiting on
    /// time: where tweens advance.
    virtual void FrameStep() {}
    /// Once per frame, after OnAfterFrame.
    virtual void Render() {}
    /// Once per frame, after the end-of-frame routines and before delayed destruction:
    /// where scene swaps happen, so the frame that asked for one finishes on the old scene.
    virtual void EndFrame() {}
    /// A scene is about to be torn down (its objects are still there).
    virtual void SceneUnloading(Scene&) {}
    /// The application goes to the background (true) or returns (false); runs after the
    /// behaviours' OnAppPause, so a store saves what they wrote.
    virtual void AppPause(bool /*paused*/) {}
    /// The game is ending; runs after the behaviours' OnAppQuit, before teardown.
    virtual void AppQuit() {}
};

/// The engine. One per process in the game; tests make as many as they like, one at a
/// time (Current() is the most recent one alive).
///
/// A frame (RunFrame): the systems' BeginFrame, fixed steps as scaled time allows (each: pending
/// starts, every OnPhysicsStep, the systems' FixedStep), pending starts, every OnFrame, the
/// systems' FrameStep, delayed calls and routines waiting on time, every OnAfterFrame, the systems'
/// Render, end-of-frame routines, the systems' EndFrame, then delayed destruction and the freeing
/// of destroyed objects.
class Engine {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x4c414e4546495245ull;

    explicit Engine(const Clock& clock, std::uint64_t seed = kDefaultSeed);
    /// Tears every scene down (OnDisable for everything, then OnDestroy) without sending
    /// application events; Shutdown() first for a proper exit.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine alive most recently (null when none).
    static Engine* Current();

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    /// The engine's random generator (seeded by the constructor).
    Random& Rng() { return random_; }
    TagTable& Tags() { return tags_; }
    const TagTable& Tags() const { return tags_; }
    LayerTable& Layers() { return layers_; }
    const LayerTable& Layers() const { return layers_; }
    RoutineScheduler& Routines() { return routines_; }

    // --- services ---
    /// Registers the engine-wide instance of a module (the preference store, resources,
    /// the scene manager). The engine does not own it; null removes it.
    template <class T>
    void SetService(T* service) {
        SetServiceSlot(TypeKeyOf<T>(), service);
    }
    /// The instance registered for `T`, or null.
    template <class T>
    T* GetService() const {
        return static_cast<T*>(GetServiceSlot(TypeKeyOf<T>()));
    }

    // --- scenes ---
    /// The scene new objects go to.
    Scene& ActiveScene() const { return *active_; }
    /// Holds objects kept across scene changes.
    Scene& PersistentScene() const { return *persistent_; }
    /// Makes an empty scene (not active).
    Scene& CreateScene(std::string_view name, Scene::Kind kind = Scene::Kind::Regular);
    void SetActiveScene(Scene& scene);
    /// Tears a scene down: OnDisable for all its objects, then OnDestroy, then frees
    /// them at the end of the frame. The persistent scene cannot be unloaded.
    void UnloadScene(Scene& scene);
    /// Unloads every regular scene and makes a new, empty, active one: what loading a
    /// scene by name starts with. Objects kept across scenes stay.
    Scene& ReplaceScenes(std::string_view name);
    /// Moves the root of `object`'s tree into the persistent scene.
    void KeepAcrossScenes(SceneObject& object);
    /// Moves the root of `object`'s tree to the end of `scene`'s roots. Objects of
    /// different scenes never touch in physics, so a kept object that is to meet a level's
    /// objects goes into the level's scene, and back when it is kept again.
    void MoveToScene(SceneObject& object, Scene& scene);
    /// Moves every root of `from`, in order, to the end of `to`'s roots and brings them to
    /// life together when `to` is live: the active flags of every moved tree first, then
    /// creation and OnEnable depth first, tree by tree (a scene file built out of sight
    /// comes to life this way).
    void MoveRoots(Scene& from, Scene& to);
    std::size_t SceneCount() const { return scenes_.size(); }
    Scene& SceneAt(std::size_t index) const { return *scenes_[index]; }

    // --- objects ---
    /// A new, active, empty object at the root of `scene` (the active scene by default),
    /// or under `parent`.
    SceneObject& CreateObject(std::string_view name, SceneObject* parent = nullptr,
                              Scene* scene = nullptr);
    /// Copies an object tree (a template or a scene object) with its components'
    /// registered fields; handles that point inside the copied tree point at the copies.
    /// Without a parent the copy is a root of the active scene at the source's world
    /// pose; with one, it keeps the source's local pose under it. An active copy runs
    /// creation and OnEnable before this returns; OnStart waits for its first step.
    SceneObject& Copy(const SceneObject& source, SceneObject* parent = nullptr);
    /// Copies and places the copy at a world pose.
    SceneObject& Copy(const SceneObject& source, const Vector3& position,
                      const Quaternion& rotation, SceneObject* parent = nullptr);
    /// Destroys an object and everything below it now: OnDisable, then OnDestroy; its
    /// handles are absent on return; its memory goes at the end of the frame.
    void Destroy(SceneObject& object);
    /// Destroys it after `delaySeconds` of scaled time (at the end of that frame).
    void Destroy(SceneObject& object, float delaySeconds);
    /// Destroys one component now.
    void Destroy(Component& component);

    // --- searches (live scenes in load order, each in hierarchy order) ---
    // Searches by type read an index of components by class, so they cost in the number
    // of components of the classes searched, not the number of objects.
    /// An active object by name, or by path: "A/B/C" anywhere, "/A/B/C" from a scene root.
    SceneObject* Find(std::string_view nameOrPath) const;
    /// The first active object with the tag, in hierarchy order.
    SceneObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    /// The first component that is a `T` (its class or a subclass), enabled or not, in
    /// hierarchy order: on objects active in the hierarchy, unless `includeInactive` also
    /// admits inactive ones. Templates are never found.
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        Component* found = index_.First(SearchSlotOf<T>(), &IsA<T>, includeInactive);
        return found ? SceneObject::As<T>(*found) : nullptr;
    }
    /// Appends every component FindComponent could return, in hierarchy order (an object's
    /// own components in their order).
    template <class T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
        for (Component* c : index_.All(SearchSlotOf<T>(), &IsA<T>, includeInactive))
            out.push_back(SceneObject::As<T>(*c));
    }
    /// Objects alive in live scenes.
    std::size_t ObjectCount() const;

    // --- the frame loop ---
    void RunFrame();
    void AddSystem(EngineSystem& system);
    void RemoveSystem(EngineSystem& system);

    // --- application events ---
    /// The application goes to the background (true) or returns (false); repeated
    /// notifications of the same state are ignored.
    void NotifyAppPause(bool paused);
    void NotifyAppFocus(bool focused);
    bool AppPaused() const { return appPaused_; }
    /// Asks the runner to end the game after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    /// Ends the game as a phone does: pause (going to the background) if not paused
    /// already, then OnAppQuit, then every scene torn down. Safe to call twice.
    void Shutdown();

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend class Scene;

    struct StepList {
        std::vector<Behaviour*> items;
        std::size_t holes = 0;
        int depth = 0;
    };
    struct MessageTarget {
        Component* component;
        HandleId handle;
        const MessageHandler* handler;
    };
    struct PendingCall {
        HandleId owner;
        Behaviour* behaviour;
        MessageId method;
        double due;
        float interval;
        bool repeat;
        bool active;
    };
    struct DelayedDestroy {
        HandleId object;
        double due;
    };

    template <class F>
    void VisitObjects(bool includeInactive, F&& visit) const {
        for (const auto& scene : scenes_)
            if (scene->IsLive())
                for (SceneObject* root : scene->root_->transform_.children_)
                    if (!VisitTree(*root, includeInactive, visit))
                        return;
    }
    template <class F>
    static bool VisitTree(SceneObject& o, bool includeInactive, F& visit) {
        if (!includeInactive && !o.activeInHierarchy_)
            return true;
        if (!visit(o))
            return false;
        for (SceneObject* child : o.transform_.children_)
            if (!VisitTree(*child, includeInactive, visit))
                return false;
        return true;
    }

    template <class T>
    static bool IsA(Component& c) {
        return SceneObject::As<T>(c) != nullptr;
    }

    template <class F>
    void ForEachSystem(F&& call);
    void SetServiceSlot(TypeKey key, void* service);
    void* GetServiceSlot(TypeKey key) const;

    // life cycle
    void RefreshActive(SceneObject& object);
    static void UpdateActiveFlags(SceneObject& object, bool parentActive);
    void DeliverActivation(SceneObject& object);
    void SyncComponent(Component& component);
    void BecameLive(Behaviour& b);
    void BecameDead(Behaviour& b, bool objectInactive);
    void OnDestroyTree(SceneObject& object);
    void RevokeTree(SceneObject& object);
    void FinishComponent(Component& component);
    void Register(Behaviour& b, std::uint32_t mask);
    void Unregister(Behaviour& b);
    void FlushStarts();
    template <class Hook>
    void RunStep(int list, Hook hook);
    void CompactList(int list);
    void FreeDestroyed();

    // messages and calls
    void Dispatch(SceneObject& target, MessageId name, const MessageArg& arg, Receiver receiver,
                  bool broadcast);
    void CollectReceivers(SceneObject& object, MessageId name, bool broadcast);
    void ScheduleCall(Behaviour& b, MessageId method, float delay, float interval, bool repeat);
    void CancelCalls(const Behaviour& b, MessageId method);
    bool IsCallPending(const Behaviour& b, MessageId method) const;
    void RunDueCalls();

    SceneObject& BuildCopy(const SceneObject& source, SceneObject* parent);
    SceneObject& MakeObject(Scene& scene, std::string_view name, SceneObject& parent);
    SceneObject& CopyTree(const SceneObject& source, Scene& scene, SceneObject& parent,
                          std::vector<std::pair<HandleId, HandleId>>& map,
                          std::vector<Component*>& clones);
    void Reparent(SceneObject& object, SceneObject& newParent, std::size_t index);
    static void SetSceneOfTree(SceneObject& object, Scene& scene);

    Engine* previous_;
    Time time_;
    Random random_;
    TagTable tags_;
    LayerTable layers_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::uint64_t scenesMade_ = 0;
    std::uint64_t lastChildrenStamp_ = 0; // see Transform::ChildrenChanged
    // Searches are const to their callers; the index keeps what they learn.
    mutable ComponentIndex index_;
    Scene* persistent_ = nullptr;
    Scene* active_ = nullptr;
    std::vector<EngineSystem*> systems_;
    int systemPasses_ = 0;
    std::vector<std::pair<TypeKey, void*>> services_;
    std::array<StepList, kStepListCount> steps_;
    std::vector<HandleId> startQueue_;
    std::vector<HandleId> startBatch_;
    std::vector<MessageTarget> receivers_;
    std::vector<PendingCall> calls_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<SceneObject*> freeList_;
    std::vector<SceneObject*> freeBatch_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<std::pair<HandleId, HandleId>> copyMap_;
    std::vector<Component*> copyClones_;
    std::vector<std::unique_ptr<Scene>> deadScenes_;
    bool appPaused_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

} // namespace engine
