#include "game/track/endless_player.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game {
namespace {

const engine::MessageId kOnStartRunning("OnStartRunning");
const engine::MessageId kOnBlockChanged("OnBlockChanged");
const engine::MessageId kOnBranchChanged("OnBranchChanged");
const engine::MessageId kOnEndRunning("OnEndRunning");

// A tree of branches is finite, so the walk always ends; this only guards against a road
// structure linked into a loop by mistake.
constexpr int kMaxWalkSteps = 4096;

// Halves go to the even neighbour, whatever the floating-point environment says.
float RoundHalfToEven(float x) {
    const float down = std::floor(x);
    const float diff = x - down;
    if (diff < 0.5f)
        return down;
    if (diff > 0.5f)
        return down + 1.0f;
    return std::fmod(down, 2.0f) == 0.0f ? down : down + 1.0f;
}

Mark* FirstSegment(const BlocksBranch* branch) {
    return branch && branch->trackBranch ? (*branch->trackBranch)[0] : nullptr;
}

} // namespace

float EndlessPlayer::Meters() const {
    return std::max(trackPos - startTrackPos, 0.0f);
}

void EndlessPlayer::StartRunning(BlocksBranch* firstBranch) {
    if (!firstBranch) {
        // The race session restarts the follower after a car change; before the track has
        // placed any road there is nothing to follow yet.
        engine::log::Info("EndlessPlayer on \"{}\": no road to follow yet", Object().Name());
        return;
    }
    activeBranch = firstBranch;
    prevBlock = nullptr;
    onForkBlock_ = false;
    SetActiveBlock(firstBranch->head);

    Object().SetActive(true);
    Object().Send(kOnStartRunning, engine::Receiver::Optional);
    Object().Send(kOnBlockChanged, engine::Receiver::Optional);

    if (const Mark* first = FirstSegment(firstBranch)) {
        first->WorldToToken(Object().GetTransform().Position(), tokenLongitudinal, tokenTrasversal);
        first->TokenToWorld(tokenLongitudinal, tokenTrasversal, tokenPos, tokenTan);
    }

    SendToCamera(kOnStartRunning);
    SendToCamera(kOnBlockChanged);
    died = false;
    sessionMeters = 0.0f;
}

void EndlessPlayer::EndRunning() {
    Object().Send(kOnEndRunning, engine::Receiver::Optional);
    SendToCamera(kOnEndRunning);
    startTrackPos = 0.0f;
    sessionMeters = 0.0f;
    tokenLongitudinal = 0.0f;
    tokenTrasversal = 0.0f;
    trackPos = 0.0f;
    lastTokenIndex = 0;
    prevBlock = nullptr;
    activeBlock = nullptr;
    activeBranch = nullptr;
    onForkBlock_ = false;
    Object().SetActive(false);
}

int EndlessPlayer::GetDifficultyValue() const {
    const float steps = sessionMeters * 0.05f;
    if (std::isnan(steps))
        return 0;
    // Clamped before the conversion, which would be undefined out of int's range.
    return static_cast<int>(
        std::clamp(RoundHalfToEven(steps), static_cast<float>(INT_MIN), 100.0f));
}

bool EndlessPlayer::SelectBranch(BlockNode* /*block*/, int /*linkIndex*/) {
    return true;
}

void EndlessPlayer::OnAfterFrame() {
    if (!activeBranch)
        return;
    Walk(Object().GetTransform().Position());
}

void EndlessPlayer::Walk(const Vector3G& p) {
    const TrackBranch* branch = activeBranch->trackBranch;
    if (!branch)
        return;
    // The index belongs to the branch the follower was started on; one that does not fit
    // the active branch starts it from its first segment.
    if (lastTokenIndex < 0 || lastTokenIndex >= branch->Count())
        lastTokenIndex = 0;
    Mark* token = (*branch)[lastTokenIndex];
    if (!token)
        return; // the segment is gone (or the branch empty): nothing to measure against
    lastToken = token;
    token->WorldToToken(p, tokenLongitudinal, tokenTrasversal);

    for (int steps = 0; tokenLongitudinal > 1.0f; ++steps) {
        if (steps == kMaxWalkSteps) {
            engine::log::Error("EndlessPlayer on \"{}\": the road loops; walk stopped",
                               Object().Name());
            break;
        }
        if (lastTokenIndex + 1 < branch->Count()) {
            Mark* next = (*branch)[lastTokenIndex + 1];
            if (!next)
                break; // destroyed: wait on the segment we have
            ++lastTokenIndex;
            token = next;
            lastToken = token;
            EnterBlockAt(*token);
            if (!activeBranch)
                return; // a receiver of the message ended the run
            token->WorldToToken(p, tokenLongitudinal, tokenTrasversal);
        } else {
            if (!TakeFork(p))
                break; // the road ahead is not there yet: stay on the last segment
            if (!activeBranch)
                return;
            branch = activeBranch->trackBranch;
            token = (*branch)[0];
        }
    }

    token->TokenToWorld(tokenLongitudinal, tokenTrasversal, tokenPos, tokenTan);
    trackPos = branch->GetTrackPosition(*token, tokenLongitudinal);
    if (!died)
        sessionMeters = trackPos - startTrackPos;
}

bool EndlessPlayer::TakeFork(const Vector3G& p) {
    BlockNode* fork = activeBlock;
    const EndlessBlock* block = fork ? fork->component.Get() : nullptr;
    if (!block)
        return false;
    const int linkCount = static_cast<int>(block->links.size());
    for (int linkIndex = 1; linkIndex < linkCount; ++linkIndex) {
        if (!SelectBranch(fork, linkIndex))
            continue;
        const EndlessBlockLink* link = block->links[static_cast<std::size_t>(linkIndex)].Get();
        BlocksBranch* next = link ? link->branch : nullptr;
        // An exit whose branch the track has not made yet (or whose first segment is
        // gone) cannot be taken: a block that does not fork has no exit branch at all.
        Mark* first = FirstSegment(next);
        if (!first)
            continue;
        activeBranch = next;
        lastTokenIndex = 0;
        onForkBlock_ = true;
        lastToken = first;
        first->WorldToToken(p, tokenLongitudinal, tokenTrasversal);
        engine::log::Info("Choosed link #{}, Token {}", linkIndex - 1, first->Object().Name());
        Object().Send(kOnBranchChanged, engine::Receiver::Optional);
        // The new branch starts inside the fork block; its head may begin right here.
        EnterBlockAt(*first);
        return true;
    }
    return false;
}

BlockNode* EndlessPlayer::NextBlock() const {
    if (onForkBlock_)
        return activeBranch ? activeBranch->head : nullptr;
    return activeBlock ? activeBlock->next : nullptr;
}

void EndlessPlayer::EnterBlockAt(const Mark& token) {
    BlockNode* next = NextBlock();
    const EndlessBlock* block = next ? next->component.Get() : nullptr;
    if (!block || block->firstToken.Get() != &token)
        return;
    onForkBlock_ = false;
    SetActiveBlock(next);
    Object().Send(kOnBlockChanged, engine::Receiver::Optional);
}

void EndlessPlayer::SetActiveBlock(BlockNode* node) {
    activeBlock = node;
    if (const engine::SceneObject* block = node ? node->block.Get() : nullptr)
        blockWorld = block->GetTransform().LocalToWorld();
}

void EndlessPlayer::SendToCamera(engine::MessageId message) const {
    engine::Engine& engine = GetEngine();
    engine::SceneObject* cameraObject = nullptr;
    if (engine::Camera* camera = engine::Camera::Main(engine))
        cameraObject = &camera->Object();
    else if (engine.Tags().Find(engine::Camera::kMainCameraTag))
        cameraObject = engine.FindWithTag(engine::Camera::kMainCameraTag);
    if (cameraObject)
        cameraObject->Send(message, engine::Receiver::Optional);
}

void EndlessPlayer::Describe(engine::TypeBuilder& b) {
    b.Message<&EndlessPlayer::OnTutorialEnd>("OnTutorialEnd");
    b.Message<&EndlessPlayer::OnDie>("OnDie");
}

} // namespace game
