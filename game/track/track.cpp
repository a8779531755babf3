#include "game/track/track.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/track/branch_node.hpp"
#include "game/track/mark.hpp"
#include "game/track/mark_manager.hpp"
#include "game/track/track_branch.hpp"

#include <algorithm>

namespace game {

namespace {

template <class T>
bool Holds(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

float Track::GetStartOffset(int index) const {
    if (index < 0 || index >= static_cast<int>(startOffsets.size()))
        return 0.0f;
    return startOffsets[static_cast<std::size_t>(index)];
}

TrackBranch* Track::GetRootBranch(int index) const {
    if (index < 0 || index >= static_cast<int>(rootBranches.size()))
        return nullptr;
    return rootBranches[static_cast<std::size_t>(index)];
}

BranchNode* Track::GetNodeFromBranch(const TrackBranch* branch) const {
    const auto found = branchNodes.find(branch);
    return found == branchNodes.end() ? nullptr : found->second.Get();
}

void Track::AddNode(BranchNode& node) {
    branchNodes[node.Branch()] = engine::Ref<BranchNode>(&node);
}

void Track::OnCreate() {
    std::vector<BranchNode*> nodes;
    Object().FindComponentsBelow<BranchNode>(nodes, true);
    for (BranchNode* node : nodes)
        if (&node->Object() != &Object())
            AddNode(*node);
}

void Track::Build() {
    const std::size_t starts = startTransforms.size();
    startTokens.assign(starts, {});
    startOffsets.assign(starts, 0.0f);
    rootBranches.assign(starts, nullptr);
    std::vector<float> startLongitudinals(starts, 0.0f);

    // 1. The segment and branch under each start point.
    MarkManager* marks = MarkManager::Instance();
    for (std::size_t i = 0; i < starts; ++i) {
        engine::SceneObject* start = startTransforms[i].Get();
        MarkManager::TokenHit hit;
        if (!start || !marks || !marks->GetToken(Vector3G(start->GetTransform().Position()), hit)) {
            engine::log::Error("Track {}: start point {} lies on no segment", Object().Name(), i);
            continue;
        }
        startTokens[i] = hit.token;
        rootBranches[i] = hit.token->trackBranch;
        startLongitudinals[i] = hit.longitudinal;
    }

    // 2. Links between the nodes.
    for (auto& [branch, node] : branchNodes)
        if (BranchNode* n = node.Get())
            n->Initialize();

    // 3. Lay the branches end to end from the first start's branch. Alternatives leaving
    // the same branch are stretched to the longest of them, so every way through is as
    // long as every other.
    if (TrackBranch* root = GetRootBranch(0)) {
        root->startLength = 0.0f;
        std::vector<TrackBranch*> stack{root};
        std::vector<TrackBranch*> visited;
        while (!stack.empty()) {
            TrackBranch* b = stack.back();
            stack.pop_back();
            visited.push_back(b);
            const BranchNode* node = GetNodeFromBranch(b);
            if (!node)
                continue;
            float longest = 0.0f;
            for (const engine::Ref<BranchNode>& next : node->NextLinks())
                if (const BranchNode* n = next.Get())
                    longest = std::max(longest, n->Branch()->length);
            // The track length of b, stretched as it is.
            const float end = b->startLength + b->length * b->lenScale;
            for (const engine::Ref<BranchNode>& next : node->NextLinks()) {
                BranchNode* n = next.Get();
                if (!n)
                    continue;
                TrackBranch* nb = n->Branch();
                if (Holds(stack, nb) || Holds(visited, nb))
                    continue;
                if (nb->length > 0.0f)
                    nb->SetLengthScale(longest / nb->length);
                nb->startLength = std::max(nb->startLength, end);
                stack.push_back(nb);
            }
        }
    }

    // 4. Track positions of the start points.
    for (std::size_t i = 0; i < starts; ++i) {
        if (const Mark* token = startTokens[i].Get(); token && rootBranches[i])
            startOffsets[i] = rootBranches[i]->GetTrackPosition(*token, startLongitudinals[i]);
        engine::log::Info("startOffsets[{}] = {}", i, startOffsets[i]);
    }

    // 5. The track's length: where the furthest branch ends.
    maxLength = 0.0f;
    for (const auto& [branch, node] : branchNodes)
        maxLength = std::max(maxLength, branch->startLength + branch->length * branch->lenScale);
    engine::log::Info("Track length: {}", maxLength);
}

Mark* Track::EvaluateAt(const TrackBranch* firstBranch, float trackPos, float trasversal, int mask,
                        Vector3G& pos, Vector3G& tang) const {
    pos = Vector3G::zero;
    tang = Vector3G::zero;
    if (!firstBranch)
        return nullptr;
    float p = GetStartOffset(0) + trackPos;
    if (p < 0.0f)
        p += maxLength;
    else if (p > maxLength)
        p -= maxLength;

    stack_.assign(1, firstBranch);
    seen_.assign(1, firstBranch);
    while (!stack_.empty()) {
        const TrackBranch* b = stack_.back();
        stack_.pop_back();
        if (b->startLength <= p && p <= b->startLength + b->length * b->lenScale)
            return b->EvaluateAt(p, trasversal, pos, tang);
        const BranchNode* node = GetNodeFromBranch(b);
        if (!node)
            continue;
        for (const auto* links : {&node->PrevLinks(), &node->NextLinks()})
            for (const engine::Ref<BranchNode>& link : *links) {
                const BranchNode* n = link.Get();
                if (!n || (n->Branch()->mask & mask) == 0 || Holds(seen_, n->Branch()))
                    continue;
                seen_.push_back(n->Branch());
                stack_.push_back(n->Branch());
            }
    }
    return nullptr;
}

void Track::Describe(engine::TypeBuilder& b) {
    b.Field<&Track::startTransforms>("startTransforms");
}

} // namespace game
