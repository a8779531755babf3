#include "engine/core/scene_object.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(Scene& scene, std::string_view name)
    : name_(name)
    , scene_(&scene)
    , engine_(&scene.GetEngine())
    , transform_(*this) {}

SceneObject::~SceneObject() {
    // Children belong to their parent; a destroyed tree is freed from its top.
    for (SceneObject* child : transform_.children_)
        delete child;
}

std::string SceneObject::Path() const {
    std::string path;
    for (const SceneObject* o = this; o && !o->isSceneRoot_; o = o->transform_.parent_)
        path.insert(0, "/" + o->name_);
    return path;
}

std::string_view SceneObject::Tag() const {
    return GetEngine().Tags().Name(tag_);
}

void SceneObject::SetTag(std::string_view tag) {
    const auto index = GetEngine().Tags().Find(tag);
    if (!index) {
        log::Error("SetTag: tag \"{}\" is not defined (object \"{}\")", tag, name_);
        return;
    }
    tag_ = *index;
}

bool SceneObject::CompareTag(std::string_view tag) const {
    return GetEngine().Tags().Name(tag_) == tag;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= LayerTable::kCount) {
        log::Error("SetLayer: layer {} is out of range 0..31 (object \"{}\")", layer, name_);
        return;
    }
    layer_ = static_cast<std::uint8_t>(layer);
}

void SceneObject::SetActive(bool active) {
    if (destroyed_ || isSceneRoot_ || activeSelf_ == active)
        return;
    activeSelf_ = active;
    GetEngine().RefreshActive(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> component, const ComponentType& type) {
    Component& c = *component;
    c.owner_ = this;
    c.engine_ = engine_;
    c.type_ = &type;
    c.handle_ = HandleTable::Issue(&c);
    if (type.IsBehaviour())
        static_cast<Behaviour&>(c).stepMask_ = type.StepMask();
    components_.push_back(std::move(component));
    // Listed before its creation step, so that step can already find it.
    if (listed_)
        GetEngine().index_.Add(c);
    if (activeInHierarchy_)
        GetEngine().SyncComponent(c);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
    std::unique_ptr<Component> component = type.Create();
    if (!component) {
        log::Error("AddComponent: {} cannot be created", type.Name());
        return nullptr;
    }
    Component* raw = component.get();
    Attach(std::move(component), type);
    return raw;
}

void SceneObject::Dispatch(MessageId name, const MessageArg& arg, Receiver receiver,
                           bool broadcast) {
    GetEngine().Dispatch(*this, name, arg, receiver, broadcast);
}

// ---------------------------------------------------------------------------
// Transform: hierarchy

void Transform::ChildrenChanged() {
    childrenStamp_ = ++owner_.engine_->lastChildrenStamp_;
}

SceneObject* Transform::Parent() const {
    return parent_ && !parent_->isSceneRoot_ ? parent_ : nullptr;
}

void Transform::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (owner_.destroyed_ || owner_.isSceneRoot_)
        return;
    if (parent && (parent->destroyed_ || parent->transform_.IsChildOf(owner_))) {
        log::Error("SetParent: \"{}\" cannot go under \"{}\"", owner_.name_, parent->name_);
        return;
    }
    SceneObject& target = parent ? *parent : *owner_.scene_->root_;
    if (&target == parent_)
        return;
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    Engine& engine = owner_.GetEngine();
    engine.Reparent(owner_, target, target.transform_.children_.size());
    if (keepWorldPose) {
        SetPositionAndRotation(position, rotation);
        const Vector3 parentScale = parent ? parent->transform_.LossyScale() : Vector3::One();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                       safeDiv(scale.z, parentScale.z)});
    }
    engine.RefreshActive(owner_);
}

std::size_t Transform::SiblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->transform_.children_;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), &owner_) -
                                    siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
    if (!parent_)
        return;
    auto& siblings = parent_->transform_.children_;
    const std::size_t from = SiblingIndex();
    index = std::min(index, siblings.size() - 1);
    if (from == index)
        return;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), &owner_);
    parent_->transform_.ChildrenChanged();
}

void Transform::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(parent_->transform_.children_.size() - 1);
}

SceneObject* Transform::Find(std::string_view path) const {
    const SceneObject* current = &owner_;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (segment.empty())
            continue;
        const SceneObject* next = nullptr;
        for (const SceneObject* child : current->transform_.children_)
            if (child->name_ == segment) {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return current == &owner_ ? nullptr : const_cast<SceneObject*>(current);
}

bool Transform::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = &owner_; o; o = o->transform_.parent_)
        if (o == &ancestor)
            return true;
    return false;
}

SceneObject& Transform::Root() const {
    SceneObject* o = &owner_;
    while (o->transform_.Parent())
        o = o->transform_.parent_;
    return *o;
}

// ---------------------------------------------------------------------------
// Transform: pose

void Transform::MarkDirty() {
    // Every descendant is marked: HasChanged may have been cleared on any of them on
    // its own, so no dirty node can be trusted to stand for its subtree.
    dirty_ = true;
    hasChanged_ = true;
    for (SceneObject* child : children_)
        child->transform_.MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_)
        return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (const SceneObject* parent = Parent()) {
        localToWorld_ = parent->transform_.LocalToWorld() * local;
        worldRotation_ = (parent->transform_.Rotation() * localRotation_).Normalized();
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& r) {
    localRotation_ = r.Normalized();
    MarkDirty();
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    SetLocalRotation(Quaternion::Euler(degrees));
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPose(const Vector3& position, const Quaternion& rotation,
                             const Vector3& scale) {
    localPosition_ = position;
    localRotation_ = rotation.Normalized();
    localScale_ = scale;
    MarkDirty();
}

Vector3 Transform::Position() const {
    UpdateWorld();
    return localToWorld_.GetPosition();
}

void Transform::SetPosition(const Vector3& p) {
    if (const SceneObject* parent = Parent())
        SetLocalPosition(parent->transform_.InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

Quaternion Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& r) {
    if (const SceneObject* parent = Parent())
        SetLocalRotation(parent->transform_.Rotation().Inverse() * r);
    else
        SetLocalRotation(r);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
}

Vector3 Transform::LossyScale() const {
    Vector3 s = localScale_;
    for (const SceneObject* o = Parent(); o; o = o->transform_.Parent())
        s = Vector3::Scale(s, o->transform_.localScale_);
    return s;
}

const Matrix4x4& Transform::LocalToWorld() const {
    UpdateWorld();
    return localToWorld_;
}

Matrix4x4 Transform::WorldToLocal() const {
    return LocalToWorld().Inverse();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return LocalToWorld().MultiplyPointAffine(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return WorldToLocal().MultiplyPointAffine(p);
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    return LocalToWorld().MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return WorldToLocal().MultiplyVector(v);
}

void Transform::Translate(const Vector3& offset, Space space) {
    SetPosition(Position() + (space == Space::Self ? Rotation() * offset : offset));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion delta = Quaternion::Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * delta);
    else
        SetRotation(delta * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 direction = target - Position();
    if (direction.SqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

} // namespace engine
