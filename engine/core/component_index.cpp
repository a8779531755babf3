#include "engine/core/component_index.hpp"

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <atomic>

namespace engine {

std::uint32_t detail::NextSearchSlot() {
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void ComponentIndex::Add(Component& component) {
    const std::uint32_t serial = component.type_->Serial();
    if (serial >= groups_.size())
        groups_.resize(serial + 1);
    Group& group = groups_[serial];
    // Searches first asked while this class had nothing listed learn about it now.
    for (; group.askedSearches < searches_.size(); ++group.askedSearches) {
        Search& search = searches_[group.askedSearches];
        if (search.matches(component))
            search.groups.push_back(serial);
    }
    component.indexSlot_ = static_cast<std::uint32_t>(group.members.size());
    group.members.push_back(&component);
}

void ComponentIndex::Remove(Component& component) {
    const std::uint32_t slot = component.indexSlot_;
    if (slot == Component::kNotIndexed)
        return;
    std::vector<Component*>& members = groups_[component.type_->Serial()].members;
    Component* last = members.back();
    members[slot] = last;
    last->indexSlot_ = slot;
    members.pop_back();
    component.indexSlot_ = Component::kNotIndexed;
}

void ComponentIndex::SetListed(SceneObject& object, bool listed) {
    object.listed_ = listed;
    for (const auto& c : object.components_) {
        if (!listed)
            Remove(*c);
        else if (!c->destroyed_ && c->indexSlot_ == Component::kNotIndexed)
            Add(*c);
    }
    for (SceneObject* child : object.transform_.children_)
        SetListed(*child, listed);
}

ComponentIndex::Search& ComponentIndex::SearchFor(std::uint32_t slot, Matcher matches) {
    if (slot >= searchOfSlot_.size())
        searchOfSlot_.resize(slot + 1, kNoSearch);
    if (searchOfSlot_[slot] != kNoSearch)
        return searches_[searchOfSlot_[slot]];
    searchOfSlot_[slot] = static_cast<std::uint32_t>(searches_.size());
    Search& search = searches_.emplace_back();
    search.matches = matches;
    // Every class with components listed has asked every earlier search, so this one is
    // the next for each; empty classes ask when their next component comes.
    for (std::uint32_t serial = 0; serial < groups_.size(); ++serial) {
        Group& group = groups_[serial];
        if (group.members.empty())
            continue;
        if (matches(*group.members.front()))
            search.groups.push_back(serial);
        ++group.askedSearches;
    }
    return search;
}

Component* ComponentIndex::First(std::uint32_t slot, Matcher matches, bool includeInactive) {
    const Search& search = SearchFor(slot, matches);
    Component* best = nullptr;
    for (std::uint32_t serial : search.groups)
        for (Component* c : groups_[serial].members) {
            if (!includeInactive && !c->owner_->activeInHierarchy_)
                continue;
            if (!best || Before(*c, *best))
                best = c;
        }
    return best;
}

const std::vector<Component*>& ComponentIndex::All(std::uint32_t slot, Matcher matches,
                                                   bool includeInactive) {
    const Search& search = SearchFor(slot, matches);
    found_.clear();
    for (std::uint32_t serial : search.groups)
        for (Component* c : groups_[serial].members)
            if (includeInactive || c->owner_->activeInHierarchy_)
                found_.push_back(c);
    std::sort(found_.begin(), found_.end(),
              [](const Component* a, const Component* b) { return Before(*a, *b); });
    return found_;
}

std::uint32_t ComponentIndex::SiblingIndex(const SceneObject& object) {
    const Transform& t = object.transform_;
    const Transform& parent = t.parent_->transform_;
    if (t.siblingStamp_ != parent.childrenStamp_) {
        // Numbers every sibling at once: a search comparing several objects under one
        // parent pays one pass, not one per object.
        const auto& siblings = parent.children_;
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            siblings[i]->transform_.siblingIndex_ = static_cast<std::uint32_t>(i);
            siblings[i]->transform_.siblingStamp_ = parent.childrenStamp_;
        }
    }
    return t.siblingIndex_;
}

bool ComponentIndex::Before(const SceneObject& a, const SceneObject& b) {
    if (&a == &b)
        return false;
    if (a.scene_ != b.scene_)
        return a.scene_->order_ < b.scene_->order_;
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->transform_.parent_; o = o->transform_.parent_)
            ++d;
        return d;
    };
    const int depthA = depth(&a);
    const int depthB = depth(&b);
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    for (int d = depthA; d > depthB; --d)
        x = x->transform_.parent_;
    for (int d = depthB; d > depthA; --d)
        y = y->transform_.parent_;
    // One is the other's ancestor: the ancestor comes first.
    if (x == y)
        return depthA < depthB;
    while (x->transform_.parent_ != y->transform_.parent_) {
        x = x->transform_.parent_;
        y = y->transform_.parent_;
    }
    const std::uint32_t indexX = SiblingIndex(*x);
    const std::uint32_t indexY = SiblingIndex(*y);
    return indexX < indexY;
}

bool ComponentIndex::Before(const Component& a, const Component& b) {
    if (a.owner_ != b.owner_)
        return Before(*a.owner_, *b.owner_);
    for (const auto& c : a.owner_->components_) {
        if (c.get() == &a)
            return true;
        if (c.get() == &b)
            return false;
    }
    return false;
}

} // namespace engine
