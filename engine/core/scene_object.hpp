#pragma once
// Scene objects and their transforms.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/message.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class Engine;
class SceneObject;

/// Whether a rotation or translation is given in world axes or in the object's own.
enum class Space { World, Self };

/// The place of an object: its parent, its ordered children and its local pose
/// (position, rotation, scale relative to the parent). World values are derived and
/// cached; a change marks the whole subtree for recomputation.
class Transform {
public:
    SceneObject& Object() const { return owner_; }

    // --- hierarchy ---
    /// The parent object, or null for an object at the root of its scene.
    SceneObject* Parent() const;
    /// Moves the object under `parent` (null: the root of the parent's current scene).
    /// With `keepWorldPose` the world pose is kept, else the local pose is.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    std::size_t ChildCount() const { return children_.size(); }
    /// The child at `index` (0 <= index < ChildCount()).
    SceneObject& Child(std::size_t index) const { return *children_[index]; }
    /// Position among the parent's children (or among the scene's roots).
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// The descendant at the relative `path` ("A/B/C"), inactive ones included; null if none.
    SceneObject* Find(std::string_view path) const;
    /// True when `ancestor` is this object or above it.
    bool IsChildOf(const SceneObject& ancestor) const;
    /// The topmost object above this one (itself at the root).
    SceneObject& Root() const;

    // --- local pose ---
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& r);
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees);
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    void SetLocalPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    // --- world pose ---
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& r);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& r);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    /// World scale, approximate when a parent is rotated and scaled non-uniformly.
    Vector3 LossyScale() const;
    /// The object's axes in world space.
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }

    const Matrix4x4& LocalToWorld() const;
    Matrix4x4 WorldToLocal() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Rotation only: unaffected by scale.
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Rotation().Inverse() * d; }
    /// Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& offset, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    /// Turns the object so its forward axis points at `target`.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::Up());

    /// Set whenever the pose of this object or an ancestor changes; cleared by whoever
    /// mirrors transforms (physics, say).
    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class ComponentIndex;
    explicit Transform(SceneObject& owner)
        : owner_(owner) {}
    void MarkDirty();
    // Gives childrenStamp_ a number no list of children of the engine has had before.
    void ChildrenChanged();
    void UpdateWorld() const;
    const Quaternion& ParentWorldRotation() const;
    Matrix4x4 ParentLocalToWorld() const;

    SceneObject& owner_;
    SceneObject* parent_ = nullptr; // the scene's root node for objects at the root
    std::vector<SceneObject*> children_;
    std::uint64_t childrenStamp_ = 0; // renewed (ChildrenChanged) on every change of children_
    // This object's place among its parent's children, worked out by searches that need
    // hierarchy order; valid while the parent's childrenStamp_ still equals siblingStamp_.
    // Stamps are never reused, so a place taken under one parent never passes for a place
    // under another, and a new object's 0 matches no parent.
    mutable std::uint64_t siblingStamp_ = 0;
    mutable std::uint32_t siblingIndex_ = 0;
    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 localToWorld_ = Matrix4x4::Identity();
    mutable Quaternion worldRotation_ = Quaternion::Identity();
    mutable bool dirty_ = true;
    bool hasChanged_ = true;
};

/// An object in a scene: a name, a tag, a layer, an active flag, a transform and an
/// ordered list of components. Objects are made by Engine (CreateObject, Copy) and
/// removed by Engine::Destroy; hold them through Ref<SceneObject>, never a raw pointer
/// kept across frames.
class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = std::string(name); }
    /// The full path from the scene root, "/A/B/C".
    std::string Path() const;

    /// Index into the engine's tag table; 0 is "Untagged".
    std::uint16_t TagIndex() const { return tag_; }
    std::string_view Tag() const;
    /// Unknown tags are refused with an error line; the tag stays as it was.
    void SetTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const;
    /// Layer 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    /// The object's own switch.
    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and every ancestor (and its scene is a live one).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs creation and OnEnable synchronously, depth first; deactivating
    /// runs OnDisable and stops the routines of its behaviours. Handlers may re-enter.
    void SetActive(bool active);
    /// True once destroyed; handles to it are absent already.
    bool IsDestroyed() const { return destroyed_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }
    Engine& GetEngine() const { return *engine_; }
    HandleId Handle() const { return handle_; }

    // --- components ---
    /// Adds a component. On an object active in the hierarchy its creation step and (if
    /// enabled) OnEnable run before this returns; OnStart waits until its first step.
    template <class T>
    T& AddComponent() {
        const ComponentType& type = ComponentTypeOf<T>();
        auto component = std::make_unique<T>();
        T& ref = *component;
        Attach(std::move(component), type);
        return ref;
    }
    /// Adds a component of a registered class (scene files use this); null when the class
    /// cannot be created.
    Component* AddComponent(const ComponentType& type);

    /// The first live component that is a `T`, or null.
    template <class T>
    T* FindComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = As<T>(*c))
                    return t;
        return nullptr;
    }
    /// Appends every live component that is a `T`.
    template <class T>
    void FindComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = As<T>(*c))
                    out.push_back(t);
    }
    /// On this object, then its ancestors.
    template <class T>
    T* FindComponentAbove(bool includeInactive = false) const;
    /// On this object, then its descendants, depth first.
    template <class T>
    T* FindComponentBelow(bool includeInactive = false) const;
    template <class T>
    void FindComponentsBelow(std::vector<T*>& out, bool includeInactive = false) const;
    /// Components in order. A component destroyed on its own leaves the list at once;
    /// those of an object being destroyed stay until the object is freed.
    std::size_t ComponentCount() const { return components_.size(); }
    Component& ComponentAt(std::size_t index) const { return *components_[index]; }

    // --- messages ---
    /// Delivers to every component of this object that answers `name` (enabled or not).
    /// Nothing happens while the object is inactive in the hierarchy. With
    /// Receiver::Required and no receiver, one error line names the message and object.
    void Send(MessageId name, Receiver receiver = Receiver::Required) {
        Dispatch(name, MessageArg{}, receiver, false);
    }
    template <class A>
    void Send(MessageId name, const A& arg, Receiver receiver = Receiver::Required) {
        Dispatch(name, MessageArg::Of(arg), receiver, false);
    }
    /// Like Send, to this object and every active object below it, depth first. The
    /// receivers are taken before delivery, so handlers may move, deactivate or destroy
    /// objects (a destroyed receiver is skipped).
    void Broadcast(MessageId name, Receiver receiver = Receiver::Required) {
        Dispatch(name, MessageArg{}, receiver, true);
    }
    template <class A>
    void Broadcast(MessageId name, const A& arg, Receiver receiver = Receiver::Required) {
        Dispatch(name, MessageArg::Of(arg), receiver, true);
    }

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class ComponentIndex;

    SceneObject(Scene& scene, std::string_view name);

    template <class T>
    static T* As(Component& c) {
        if constexpr (std::is_same_v<T, Component>)
            return &c;
        else if (c.type_->Key() == TypeKeyOf<T>())
            return static_cast<T*>(&c);
        else
            return dynamic_cast<T*>(&c);
    }
    void Attach(std::unique_ptr<Component> component, const ComponentType& type);
    void Dispatch(MessageId name, const MessageArg& arg, Receiver receiver, bool broadcast);

    std::string name_;
    Scene* scene_;
    Engine* engine_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    HandleId handle_;
    std::uint32_t componentsStamp_ = 0; // bumped when a component leaves the list
    std::uint16_t tag_ = 0;
    std::uint8_t layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool isSceneRoot_ = false;
    // Reachable from the root of a live scene, so its components are in the engine's
    // index: false for templates, for copies still being built and for destroyed trees.
    bool listed_ = false;
};

template <class T>
T* SceneObject::FindComponentAbove(bool includeInactive) const {
    for (const SceneObject* o = this; o && !o->isSceneRoot_; o = o->transform_.parent_)
        if (includeInactive || o->activeInHierarchy_)
            if (T* t = o->FindComponent<T>())
                return t;
    return nullptr;
}

template <class T>
T* SceneObject::FindComponentBelow(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (T* t = FindComponent<T>())
        return t;
    for (const SceneObject* child : transform_.children_)
        if (T* t = child->FindComponentBelow<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T>
void SceneObject::FindComponentsBelow(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    FindComponents<T>(out);
    for (const SceneObject* child : transform_.children_)
        child->FindComponentsBelow<T>(out, includeInactive);
}

} // namespace engine
