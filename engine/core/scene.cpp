#include "engine/core/scene.hpp"

#include "engine/core/engine.hpp"

#include <vector>

namespace engine {

Scene::Scene(Engine& engine, std::string_view name, Kind kind, std::uint64_t order)
    : engine_(engine)
    , name_(name)
    , kind_(kind)
    , order_(order)
    , root_(new SceneObject(*this, "")) {
    root_->isSceneRoot_ = true;
    root_->listed_ = IsLive();
    root_->handle_ = HandleTable::Issue(root_.get());
}

Scene::~Scene() {
    if (root_)
        HandleTable::Revoke(root_->handle_);
}

namespace {

// Does `object` sit at the end of `segments` ("A/B/C" split at the slashes), each
// segment naming one ancestor upwards? With `anchored` the first must be a root.
bool MatchesPath(const SceneObject& object, const std::vector<std::string_view>& segments,
                 bool anchored) {
    const SceneObject* o = &object;
    for (std::size_t i = segments.size(); i-- > 0;) {
        if (!o || o->Name() != segments[i])
            return false;
        o = o->GetTransform().Parent();
    }
    return !anchored || o == nullptr;
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        segments.push_back(path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return segments;
        start = slash + 1;
    }
}

} // namespace

SceneObject* Scene::Find(std::string_view path, bool includeInactive) const {
    if (path.empty())
        return nullptr;
    const bool anchored = path.front() == '/';
    const auto segments = SplitPath(anchored ? path.substr(1) : path);
    // The first object in hierarchy order that ends the path.
    SceneObject* found = nullptr;
    auto visit = [&](auto&& self, SceneObject& o) -> bool {
        if (!includeInactive && !o.ActiveInHierarchy())
            return true;
        if (MatchesPath(o, segments, anchored)) {
            found = &o;
            return false;
        }
        for (std::size_t i = 0; i < o.GetTransform().ChildCount(); ++i)
            if (!self(self, o.GetTransform().Child(i)))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < RootCount(); ++i)
        if (!visit(visit, RootAt(i)))
            break;
    return found;
}

} // namespace engine
