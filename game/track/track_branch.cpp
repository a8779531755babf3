#include "game/track/track_branch.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/track/mark.hpp"

#include <algorithm>

namespace game {

void TrackBranch::SetLengthScale(float value) {
    if (value == 0.0f) {
        engine::log::Error("TrackBranch: a length scale of 0 is refused (kept {})", lenScale);
        return;
    }
    lenScale = value;
    invLenScale = 1.0f / value;
}

Mark* TrackBranch::operator[](int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return branchTokens[static_cast<std::size_t>(index)].token.Get();
}

void TrackBranch::AddToken(Mark& token) {
    token.LinkToTrack(this, Count());
    branchTokens.push_back({engine::Ref<Mark>(&token), length});
    length += token.Length();
}

void TrackBranch::Clear() {
    branchTokens.clear();
    length = 0.0f;
}

float TrackBranch::GetTrackPosition(const Mark& token, float longitudinal) const {
    const int index = token.trackBranchIndex;
    if (index < 0 || index >= Count() ||
        branchTokens[static_cast<std::size_t>(index)].token.Get() != &token) {
        engine::log::Error("TrackBranch: segment {} is not on this branch", token.uniqueId);
        return startLength;
    }
    return startLength + lenScale * (branchTokens[static_cast<std::size_t>(index)].startLength +
                                     token.Length() * longitudinal);
}

Mark* TrackBranch::EvaluateAt(float offset, float trasversal, Vector3G& pos, Vector3G& tang) const {
    pos = Vector3G::zero;
    tang = Vector3G::zero;
    if (branchTokens.empty())
        return nullptr;
    const float local = (offset - startLength) * invLenScale;
    // The first segment starting at or after `local`, less one: the segment holding it (an
    // exact match at a segment start gives the end of the previous one, the same point).
    const auto at =
        std::lower_bound(branchTokens.begin(), branchTokens.end(), local,
                         [](const BranchToken& t, float value) { return t.startLength < value; });
    const int i = std::clamp(static_cast<int>(at - branchTokens.begin()) - 1, 0, Count() - 1);
    const BranchToken& entry = branchTokens[static_cast<std::size_t>(i)];
    Mark* token = entry.token.Get();
    if (!token)
        return nullptr;
    const float tokenLength = token->Length();
    const float f = tokenLength != 0.0f
                        ? std::clamp((local - entry.startLength) / tokenLength, 0.0f, 1.0f)
                        : 0.0f;
    token->TokenToWorld(f, trasversal, pos, tang);
    return token;
}

} // namespace game
