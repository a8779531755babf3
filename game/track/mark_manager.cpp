#include "game/track/mark_manager.hpp"

#include "engine/core/engine.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/level_object.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"

#include <algorithm>

namespace game {

void MarkManager::OnCreate() {
    std::vector<Mark*> found;
    GetEngine().FindComponents<Mark>(found);
    tokens.assign(found.begin(), found.end());
}

Mark* MarkManager::FindFirstToken(const Vector3G& worldPos) {
    const LevelManager* index = LevelManager::FindInstance();
    if (!index || !index->RootCell())
        return nullptr;
    // Segment boxes are flat at y = 0, so a point above the road meets none of them; then
    // any segment will do, since the walk reaches every connected one.
    index->Query(BoundsG(worldPos, Vector3G::zero), "tokens", -1, found_);
    if (found_.empty())
        index->Query(index->RootCell()->Bounds(), "tokens", -1, found_);
    for (const LevelObject* object : found_)
        if (Mark* mark = object->Object().FindComponent<Mark>())
            return mark;
    return nullptr;
}

bool MarkManager::GetToken(const Vector3G& worldPos, TokenHit& hitInfo) {
    return GetToken(worldPos, nullptr, nullptr, hitInfo);
}

bool MarkManager::GetToken(const Vector3G& worldPos, Mark* startToken, TokenHit& hitInfo) {
    return GetToken(worldPos, startToken, nullptr, hitInfo);
}

bool MarkManager::GetToken(const Vector3G& worldPos, Mark* startToken,
                           const TrackBranch* trackBranch, TokenHit& hitInfo) {
    std::vector<TokenHit> hits = GetTokens(worldPos, startToken, trackBranch, true, -1);
    if (hits.empty()) {
        hitInfo = TokenHit{};
        return false;
    }
    hitInfo = hits.front();
    return true;
}

std::vector<MarkManager::TokenHit> MarkManager::GetTokens(const Vector3G& worldPos) {
    return GetTokens(worldPos, nullptr, nullptr, false, -1);
}

std::vector<MarkManager::TokenHit> MarkManager::GetTokens(const Vector3G& worldPos,
                                                          Mark* startToken) {
    return GetTokens(worldPos, startToken, nullptr, false, -1);
}

std::vector<MarkManager::TokenHit> MarkManager::GetTokens(const Vector3G& worldPos,
                                                          Mark* startToken,
                                                          const TrackBranch* trackBranch,
                                                          bool exitAtFirstHit, int branchMask) {
    std::vector<TokenHit> hits;
    Mark* first = startToken;
    if (!first && trackBranch)
        first = (*trackBranch)[0];
    if (!first)
        first = FindFirstToken(worldPos);
    if (!first)
        return hits;

    // Visited segments by id, sorted. The first one counts as visited too, so a cycle
    // leading back to it does not test it twice.
    visited_.assign(1, first->uniqueId);
    queue_.clear();
    queue_.push_back(first);
    auto enqueue = [this](const std::vector<engine::Ref<Mark>>& links) {
        for (const engine::Ref<Mark>& link : links) {
            Mark* m = link.Get();
            if (!m)
                continue;
            const auto at = std::lower_bound(visited_.begin(), visited_.end(), m->uniqueId);
            if (at != visited_.end() && *at == m->uniqueId)
                continue;
            visited_.insert(at, m->uniqueId);
            queue_.push_back(m);
        }
    };
    while (!queue_.empty()) {
        Mark* token = queue_.front();
        queue_.pop_front();
        float longitudinal = 0.0f;
        float trasversal = 0.0f;
        token->WorldToToken(worldPos, longitudinal, trasversal);
        const bool onSegment =
            longitudinal >= -longitudinalExt && longitudinal <= 1.0f + longitudinalExt &&
            trasversal >= -1.0f - trasversalExt && trasversal <= 1.0f + trasversalExt;
        const bool onBranch = !trackBranch || token->trackBranch == trackBranch;
        const bool maskMatches =
            !token->trackBranch || (token->trackBranch->mask & branchMask) != 0;
        if (onSegment && onBranch && maskMatches) {
            TokenHit& hit = hits.emplace_back();
            hit.token = token;
            hit.longitudinal = longitudinal;
            hit.trasversal = trasversal;
            token->TokenToWorld(longitudinal, trasversal, hit.position, hit.tangent);
            if (exitAtFirstHit)
                break;
        }
        enqueue(token->nextLinks);
        enqueue(token->prevLinks);
    }
    queue_.clear();
    return hits;
}

} // namespace game
