#pragma once
// A scene: one tree of objects with a name.

#include "engine/core/scene_object.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Engine;

/// A named tree of objects, owned by the Engine.
///
/// Kinds: a Regular scene is loaded and unloaded by the game; the one Persistent scene
/// holds objects kept across scene changes; an Assets scene holds templates, which are
/// never stepped, never found by searches and never run their life cycle until copied.
class Scene {
public:
    enum class Kind { Regular, Persistent, Assets };

    const std::string& Name() const { return name_; }
    Kind GetKind() const { return kind_; }
    Engine& GetEngine() const { return engine_; }
    /// Objects here run their life cycle (every kind but Assets).
    bool IsLive() const { return kind_ != Kind::Assets; }

    std::size_t RootCount() const { return root_->GetTransform().ChildCount(); }
    SceneObject& RootAt(std::size_t index) const { return root_->GetTransform().Child(index); }
    /// The first object in hierarchy order at `path` in this scene: a name, "A/B"
    /// anywhere, "/A/B" from a root; active objects only unless `includeInactive`.
    SceneObject* Find(std::string_view path, bool includeInactive = false) const;

    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

private:
    friend class Engine;
    friend class Transform;
    friend class SceneObject;
    friend class ComponentIndex;
    Scene(Engine& engine, std::string_view name, Kind kind, std::uint64_t order);

    Engine& engine_;
    std::string name_;
    Kind kind_;
    // Scenes are searched in the order they were made: a larger order comes later.
    std::uint64_t order_;
    // The hidden node whose children are the scene's roots: every object has a parent.
    std::unique_ptr<SceneObject> root_;
};

} // namespace engine
