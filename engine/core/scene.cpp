#include "engine/core/scene.hpp"

#include "engine/core/engine.hpp"

namespace engine {

Scene::Scene(Engine& engine, std::string_view name, Kind kind)
    : engine_(engine)
    , name_(name)
    , kind_(kind)
    , root_(new SceneObject(*this, "")) {
    root_->isSceneRoot_ = true;
    root_->handle_ = HandleTable::Issue(root_.get());
}

Scene::~Scene() {
    if (root_)
        HandleTable::Revoke(root_->handle_);
}

SceneObject* Scene::Find(std::string_view path, bool includeInactive) const {
    if (path.empty())
        return nullptr;
    const bool anchored = path.front() == '/';
    if (anchored)
        path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Depth first over the scene: the first object named like the first segment whose
    // descendants continue the path wins.
    SceneObject* found = nullptr;
    auto visit = [&](auto&& self, SceneObject& o, bool atRoot) -> bool {
        if (!includeInactive && !o.ActiveInHierarchy())
            return true;
        if ((!anchored || atRoot) && o.Name() == first) {
            SceneObject* candidate = rest.empty() ? &o : o.GetTransform().Find(rest);
            if (candidate && (includeInactive || candidate->ActiveInHierarchy())) {
                found = candidate;
                return false;
            }
        }
        if (anchored)
            return true;
        for (std::size_t i = 0; i < o.GetTransform().ChildCount(); ++i)
            if (!self(self, o.GetTransform().Child(i), false))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < RootCount(); ++i)
        if (!visit(visit, RootAt(i), true))
            break;
    return found;
}

} // namespace engine
