#pragma once
// Scene singletons: components that exist once per scene and are reached from anywhere.

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"

#include <string>
#include <type_traits>
#include <vector>

namespace game {

/// Base of a component that exists once in the running scenes, found through Instance().
/// `Base` is the behaviour it extends: a family of singletons may share one.
///
/// Lifetime: the instance is an ordinary component of its scene and goes with it; the
/// class only caches a weak handle to it. A lookup after the component (or its scene) is
/// gone searches again, and makes a new one only when the running scenes hold none.
template <class T, class Base = engine::Behaviour>
class Singleton : public Base {
    static_assert(std::is_base_of_v<engine::Behaviour, Base>, "a singleton is a behaviour");

public:
    /// The one T of the running scenes: the cached one while it lives, else the first
    /// active one found, else a new one on a new object named "(singleton) T". With two
    /// or more active ones it returns one of them and makes nothing. Null only when no
    /// engine exists.
    static T* Instance() {
        // Duplicates are tolerated: the first one found serves.
        if (T* found = FindInstance())
            return found;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine)
            return nullptr;
        engine::SceneObject& object =
            engine->CreateObject("(singleton) " + std::string(engine::ComponentTypeOf<T>().Name()));
        T& made = object.AddComponent<T>();
        instance_ = &made;
        return &made;
    }

    /// The live instance if the running scenes hold one, without making any: for code
    /// that only talks to the singleton when it is there.
    static T* FindInstance() {
        if (T* cached = instance_.Get())
            return cached;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine)
            return nullptr;
        T* found = engine->FindComponent<T>();
        instance_ = found;
        return found;
    }

private:
    static inline engine::Ref<T> instance_;
};

} // namespace game
