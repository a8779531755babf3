#pragma once
// The engine's index of components by class: what lets a search by type cost in the
// number of components of that type instead of the number of objects in the world.

#include <cstdint>
#include <vector>

namespace engine {

class Component;
class SceneObject;

namespace detail {
std::uint32_t NextSearchSlot();
} // namespace detail

/// One small number per C++ type searched for, the same in every engine.
template <class T>
std::uint32_t SearchSlotOf() {
    static const std::uint32_t slot = detail::NextSearchSlot();
    return slot;
}

/// Every component a search by type can see, grouped by exact class: the components not
/// destroyed whose object is reachable from the root of a live scene (templates, copies
/// still being built and destroyed trees are not listed). Active and inactive objects are
/// both listed; searches filter.
///
/// A search for a type reads the groups of the classes that are that type (a class and
/// its subclasses). Whether a class is the type is asked once per class and searched
/// type, of the first component of that class listed, and kept. Adding and removing cost
/// O(1); a search costs in the number of listed components of the classes it matches,
/// plus, when there are two or more candidates, comparisons of their places in the
/// hierarchy (the depth of the objects, and one pass over a list of siblings whenever it
/// changed since the last search that needed it).
class ComponentIndex {
public:
    /// True when a component (of some class) is the searched type.
    using Matcher = bool (*)(Component&);

    ComponentIndex() = default;
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    /// Lists a component that is not listed.
    void Add(Component& component);
    /// Unlists a component; nothing when it is not listed.
    void Remove(Component& component);
    /// Lists (or unlists) every object of `object`'s tree and their components that are
    /// not destroyed.
    void SetListed(SceneObject& object, bool listed);

    /// The first listed component matching the search `slot`, in the order a walk of the
    /// hierarchy meets them (scenes in the order they were made, objects depth first, an
    /// object's components in order); on objects active in the hierarchy only unless
    /// `includeInactive`. Null when none.
    Component* First(std::uint32_t slot, Matcher matches, bool includeInactive);
    /// Every listed component matching the search, in that order. The list is reused by
    /// the next search.
    const std::vector<Component*>& All(std::uint32_t slot, Matcher matches, bool includeInactive);

    /// True when `a` comes before `b` in the order above (both listed).
    static bool Before(const Component& a, const Component& b);
    /// True when `a` comes before `b` in a walk of the hierarchy (both listed).
    static bool Before(const SceneObject& a, const SceneObject& b);

private:
    static constexpr std::uint32_t kNoSearch = ~0u;

    // The listed components of one class, unordered; each knows its place here.
    struct Group {
        std::vector<Component*> members;
        // Searches (in the order of searches_) already asked about this class. A group that
        // holds components has asked them all; an empty one catches up with its next member.
        std::uint32_t askedSearches = 0;
    };
    struct Search {
        Matcher matches;
        std::vector<std::uint32_t> groups; // classes that are the searched type
    };

    Search& SearchFor(std::uint32_t slot, Matcher matches);
    static std::uint32_t SiblingIndex(const SceneObject& object);

    std::vector<Group> groups_;               // by ComponentType::Serial
    std::vector<std::uint32_t> searchOfSlot_; // by search slot: index in searches_
    std::vector<Search> searches_;            // in the order first asked
    std::vector<Component*> found_;           // All's answer
};

} // namespace engine
