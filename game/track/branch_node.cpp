#include "game/track/branch_node.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/track/mark.hpp"
#include "game/track/track.hpp"

#include <algorithm>

namespace game {

namespace {

bool Links(const std::vector<engine::Ref<Mark>>& links, const Mark* target) {
    return std::any_of(links.begin(), links.end(),
                       [target](const engine::Ref<Mark>& m) { return m.Get() == target; });
}

} // namespace

void BranchNode::OnCreate() {
    engine::SceneObject* parent = Object().GetTransform().Parent();
    track = parent ? parent->FindComponent<Track>() : nullptr;
    branch_.Clear();
    branch_.startLength = 0.0f;
    branch_.mask = mask;

    Mark* const end = endToken.Get();
    Mark* token = startToken.Get();
    if (!token)
        engine::log::Error("BranchNode {}: no start segment", Object().Name());
    // Follow each segment's first next link; a chain that loops back before reaching the
    // end segment stops where it would repeat.
    while (token) {
        branch_.AddToken(*token);
        if (token == end)
            break;
        Mark* next = token->nextLinks.empty() ? nullptr : token->nextLinks.front().Get();
        const bool repeats =
            next && std::any_of(branch_.branchTokens.begin(), branch_.branchTokens.end(),
                                [next](const TrackBranch::BranchToken& t) {
                                    return t.token.Get() == next;
                                });
        if (!next || repeats) {
            if (end)
                engine::log::Error("BranchNode {}: the segments from the start never reach "
                                   "the end segment",
                                   Object().Name());
            break;
        }
        token = next;
    }

    if (branch_.Count() > 0) {
        const Mark* first = branch_[0];
        const Mark* last = branch_[branch_.Count() - 1];
        noThrough = last->nextLinks.empty();
        loop = Links(first->prevLinks, last) && Links(last->nextLinks, first);
    }
    if (Track* owner = track.Get())
        owner->AddNode(*this);
}

void BranchNode::Initialize() {
    prevLinks.clear();
    nextLinks.clear();
    const Track* owner = track.Get();
    if (!owner || branch_.Count() == 0)
        return;
    auto collect = [owner](const std::vector<engine::Ref<Mark>>& marks,
                           std::vector<engine::Ref<BranchNode>>& out) {
        for (const engine::Ref<Mark>& m : marks)
            if (const Mark* mark = m.Get())
                if (BranchNode* node = owner->GetNodeFromBranch(mark->trackBranch))
                    out.emplace_back(node);
    };
    collect(branch_[0]->prevLinks, prevLinks);
    collect(branch_[branch_.Count() - 1]->nextLinks, nextLinks);
}

void BranchNode::Describe(engine::TypeBuilder& b) {
    b.Field<&BranchNode::mask>("mask");
    b.Field<&BranchNode::startToken>("startToken");
    b.Field<&BranchNode::endToken>("endToken");
}

} // namespace game
