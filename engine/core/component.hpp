#pragma once
// The base of everything attached to a scene object.

#include "engine/core/component_type.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>

namespace engine {

class SceneObject;
class Scene;
class Engine;

/// A component: a piece of data or behaviour attached to one SceneObject. Components are
/// created only through SceneObject::AddComponent (or a copy or a scene file) and never
/// deleted by hand; Engine::Destroy removes them.
///
/// Life cycle of every component: creation (OnCreate) runs once, when the component is
/// first part of an object that is active in the hierarchy (at once when added to such an
/// object); OnEnable and OnDisable run as the component becomes enabled-and-active and
/// stops being so; OnDestroy runs once, after OnDisable, when it or its object is destroyed.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The object this component is attached to.
    SceneObject& Object() const { return *owner_; }
    Scene& GetScene() const;
    Engine& GetEngine() const { return *engine_; }
    /// The class description (name, fields, messages).
    const ComponentType& Type() const { return *type_; }
    HandleId Handle() const { return handle_; }

    /// The component's own switch. A disabled component gets no steps and no OnEnable,
    /// but still receives messages.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy: OnEnable has run and OnDisable not.
    bool IsLive() const { return live_; }
    /// True once Engine::Destroy has removed it (its handles are absent already).
    bool IsDestroyed() const { return destroyed_; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    static constexpr std::uint32_t kNotIndexed = ~0u;

    friend class SceneObject;
    friend class Engine;
    friend class Behaviour;
    friend class ComponentIndex;

    SceneObject* owner_ = nullptr;
    Engine* engine_ = nullptr; // cached: an object never changes engine
    const ComponentType* type_ = nullptr;
    HandleId handle_;
    std::uint32_t indexSlot_ = kNotIndexed; // place in the engine's index of its class
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool destroyed_ = false;
};

} // namespace engine
