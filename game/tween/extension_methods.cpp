#include "game/tween/extension_methods.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace game {
namespace {

using engine::EaseType;
using engine::LoopType;
using engine::SceneObject;
using engine::TweenCall;
using engine::TweenOptions;
using engine::Vector3;

engine::TweenSystem* Tweens() {
    engine::TweenSystem* tweens = engine::TweenSystem::Current();
    if (!tweens)
        engine::log::Error(
            "ExtensionMethods: no tween system is running; the animation is skipped");
    return tweens;
}

TweenCall Call(SceneObject* scriptRef, std::string_view method) {
    if (!scriptRef || method.empty())
        return {};
    return {scriptRef, engine::MessageId(method)};
}

TweenCall Call(SceneObject* scriptRef, std::string_view method, int paramInt) {
    if (!scriptRef || method.empty())
        return {};
    return {scriptRef, engine::MessageId(method), paramInt};
}

TweenOptions Options(float time, EaseType ease, LoopType loop = LoopType::None,
                     TweenCall onComplete = {}) {
    TweenOptions options;
    options.duration = std::max(time, 0.0f);
    options.ease = ease;
    options.loop = loop;
    options.onComplete = onComplete;
    return options;
}

Vector3 WorldPosition(const SceneObject& obj) {
    return obj.GetTransform().Position();
}

void Show(SceneObject& obj) {
    obj.SetActive(true);
}

void Place(SceneObject& obj, const SceneObject& startPosObj) {
    obj.GetTransform().SetPosition(WorldPosition(startPosObj));
}

Vector3 Uniform(float s) {
    return {s, s, s};
}

template <class F>
void ForEach(std::vector<SceneObject*>& objs, F&& action) {
    for (SceneObject* obj : objs)
        if (obj)
            action(*obj);
}

engine::CanvasGroup& GroupOf(SceneObject& obj) {
    if (auto* group = obj.FindComponent<engine::CanvasGroup>())
        return *group;
    return obj.AddComponent<engine::CanvasGroup>();
}

// A random order of ary[0..n) drawn value by value: entry i takes one of the entries not
// placed yet, each with the same chance.
void Shuffle(std::vector<int>& ary, std::size_t n) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        engine::log::Error(
            "ExtensionMethods: no engine for random numbers; the list keeps its order");
        return;
    }
    engine::Random& rng = engine->Rng();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int pick = rng.Range(static_cast<int>(i), static_cast<int>(n));
        std::swap(ary[i], ary[static_cast<std::size_t>(pick)]);
    }
}

} // namespace

// --- shared forms of the shortcuts ---
// The overloads of one shortcut differ only in their completion call, so each kind of
// shortcut is written once, taking the call ready-made (an empty one calls nothing).

namespace {

// Shows (when asked), places at `startPosObj` and moves to `target`.
void MoveFromStart(SceneObject& obj, SceneObject& startPosObj, const Vector3& target, bool show,
                   const TweenOptions& options) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    if (show)
        Show(obj);
    Place(obj, startPosObj);
    tweens->MoveTo(obj, target, options);
}

// Shows, jumps to `from` and comes back to where the object stood.
void MoveBackHome(SceneObject& obj, const Vector3& from, const TweenOptions& options) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    Show(obj);
    tweens->MoveFrom(obj, from, options);
}

// Shows (when asked), sets the local scale to `start` (when given) and scales to `target`.
void ScaleFrom(SceneObject& obj, const Vector3* start, const Vector3& target, bool show,
               const TweenOptions& options) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    if (show)
        Show(obj);
    if (start)
        obj.GetTransform().SetLocalScale(*start);
    tweens->ScaleTo(obj, target, options);
}

// Every rotate shortcut starts from `startRotation`'s world rotation and turns (in world
// angles) to `target`.
void RotateFromTo(SceneObject& obj, const SceneObject& startRotation, const Vector3& target,
                  const TweenOptions& options) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    obj.GetTransform().SetRotation(startRotation.GetTransform().Rotation());
    tweens->RotateTo(obj, target, options);
}

TweenOptions Linear(float time, TweenCall onComplete = {}) {
    return Options(time, EaseType::Linear, LoopType::None, onComplete);
}

} // namespace

// --- moves ---

void ExtensionMethods::arrowhandAnim(Object& obj, Object& startPosObj, Object& endPosObj,
                                     float time) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true,
                  Options(time, EaseType::Linear, LoopType::Restart));
}

void ExtensionMethods::moveTo(Object& obj, Object& startPosObj, Object& endPosObj, float time) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true, Linear(time));
}

void ExtensionMethods::moveTo(Object& obj, Object& startPosObj, Object& endPosObj, float time,
                              Object* scriptRef, std::string_view onComplete) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true,
                  Linear(time, Call(scriptRef, onComplete)));
}

void ExtensionMethods::moveTo(Object& obj, Object& startPosObj, Object& endPosObj, float time,
                              Object* scriptRef, std::string_view onComplete, int paramInt) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true,
                  Linear(time, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::moveTo(Object& obj, Object& startPosObj, const Vector3& position,
                              float time) {
    MoveFromStart(obj, startPosObj, position, false, Linear(time));
}

void ExtensionMethods::moveTo(Object& obj, Object& startPosObj, const Vector3& position, float time,
                              Object* scriptRef, std::string_view onComplete) {
    MoveFromStart(obj, startPosObj, position, false, Linear(time, Call(scriptRef, onComplete)));
}

void ExtensionMethods::moveTo(Object& obj, Object& startPosObj, float addX, float addY,
                              float time) {
    const Vector3 start = WorldPosition(startPosObj);
    // Flat on the interface plane: the target's depth is 0 whatever the start's.
    MoveFromStart(obj, startPosObj, {start.x + addX, start.y + addY, 0.0f}, false, Linear(time));
}

void ExtensionMethods::moveToLoop(Object& obj, Object& startPosObj, Object& endPosObj, float time) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true,
                  Options(time, EaseType::Linear, LoopType::PingPong));
}

void ExtensionMethods::moveToEffect(Object& obj, Object& startPosObj, Object& endPosObj,
                                    EaseType easeType, float time) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true, Options(time, easeType));
}

void ExtensionMethods::moveToEffect(Object& obj, Object& startPosObj, Object& endPosObj,
                                    EaseType easeType, float time, Object* scriptRef,
                                    std::string_view onComplete) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true,
                  Options(time, easeType, LoopType::None, Call(scriptRef, onComplete)));
}

void ExtensionMethods::moveToEffect(Object& obj, Object& startPosObj, Object& endPosObj,
                                    EaseType easeType, float time, Object* scriptRef,
                                    std::string_view onComplete, int paramInt) {
    MoveFromStart(obj, startPosObj, WorldPosition(endPosObj), true,
                  Options(time, easeType, LoopType::None, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::moveToEffectHome(Object& obj, Object& /*startPosObj*/, Object& endPosObj,
                                        EaseType easeType, float time, Object* scriptRef,
                                        std::string_view onComplete, int paramInt) {
    MoveBackHome(obj, WorldPosition(endPosObj),
                 Options(time, easeType, LoopType::None, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::moveFromEffect(Object& obj, Object& startPosObj, EaseType easeType,
                                      float time) {
    MoveBackHome(obj, WorldPosition(startPosObj), Options(time, easeType));
}

void ExtensionMethods::moveFromEffect(Object& obj, Object& startPosObj, EaseType easeType,
                                      float time, Object* scriptRef, std::string_view onComplete) {
    MoveBackHome(obj, WorldPosition(startPosObj),
                 Options(time, easeType, LoopType::None, Call(scriptRef, onComplete)));
}

void ExtensionMethods::moveFromEffect(Object& obj, Object& startPosObj, EaseType easeType,
                                      float time, Object* scriptRef, std::string_view onComplete,
                                      int paramInt) {
    MoveBackHome(obj, WorldPosition(startPosObj),
                 Options(time, easeType, LoopType::None, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::resetObjPos(Object& obj, const Vector3& position, bool /*hideAfterAnim*/) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    tweens->MoveTo(obj, position, Linear(0.3f));
}

// --- scales ---

void ExtensionMethods::scaleTo(Object& obj, float x, float y, float z, float time) {
    ScaleFrom(obj, nullptr, {x, y, z}, false, Linear(time));
}

void ExtensionMethods::scaleTo(Object& obj, float x, float y, float z, float time,
                               Object* scriptRef, std::string_view onComplete) {
    ScaleFrom(obj, nullptr, {x, y, z}, false, Linear(time, Call(scriptRef, onComplete)));
}

void ExtensionMethods::scaleTo(Object& obj, float x, float y, float z, float time,
                               Object* scriptRef, std::string_view onComplete, int paramInt) {
    ScaleFrom(obj, nullptr, {x, y, z}, false, Linear(time, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::scaleToLoop(Object& obj, float x, float y, float z, float time) {
    ScaleFrom(obj, nullptr, {x, y, z}, false, Options(time, EaseType::Linear, LoopType::PingPong));
}

void ExtensionMethods::popUp(Object& obj, float startScale, float endScale, float time) {
    popUp(obj, startScale, endScale, time, nullptr, {});
}

void ExtensionMethods::popUp(Object& obj, float startScale, float endScale, float time,
                             Object* scriptRef, std::string_view onComplete) {
    const Vector3 start = Uniform(startScale);
    ScaleFrom(obj, &start, Uniform(endScale), true,
              Options(time, EaseType::Spring, LoopType::None, Call(scriptRef, onComplete)));
}

void ExtensionMethods::popUp(Object& obj, float startScale, float endScale, float time,
                             Object* scriptRef, std::string_view onComplete, int paramInt) {
    const Vector3 start = Uniform(startScale);
    ScaleFrom(
        obj, &start, Uniform(endScale), true,
        Options(time, EaseType::Spring, LoopType::None, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::arriveIn(Object& obj, float startScale, float time) {
    const Vector3 start = Uniform(startScale);
    TweenOptions options = Options(time, EaseType::EaseOutBack);
    options.realTime = true;
    ScaleFrom(obj, &start, Uniform(1.0f), true, options);
}

void ExtensionMethods::DreamShow(Object& obj) {
    // Grows back to the x scale on every axis: a squashed object comes back square.
    const Vector3 start = Vector3::Zero();
    ScaleFrom(obj, &start, Uniform(obj.GetTransform().LocalScale().x), true,
              Options(1.0f, EaseType::EaseOutBack));
}

void ExtensionMethods::DreamHide(Object& obj) {
    ScaleFrom(obj, nullptr, Vector3::Zero(), true, Options(1.0f, EaseType::EaseInBack));
}

// --- rotations ---

void ExtensionMethods::RotateTo(Object& obj, Object& startRotation, Object& endRotation,
                                float time) {
    RotateFromTo(obj, startRotation, endRotation.GetTransform().EulerAngles(),
                 Options(time, engine::kDefaultEase));
}

void ExtensionMethods::RotateTo(Object& obj, Object& startRotation, Object& endRotation, float time,
                                Object* scriptRef, std::string_view onComplete) {
    RotateFromTo(obj, startRotation, endRotation.GetTransform().EulerAngles(),
                 Options(time, engine::kDefaultEase, LoopType::None, Call(scriptRef, onComplete)));
}

void ExtensionMethods::RotateTo(Object& obj, Object& startRotation, Object& endRotation, float time,
                                Object* scriptRef, std::string_view onComplete, int paramInt) {
    RotateFromTo(
        obj, startRotation, endRotation.GetTransform().EulerAngles(),
        Options(time, engine::kDefaultEase, LoopType::None, Call(scriptRef, onComplete, paramInt)));
}

void ExtensionMethods::RotateToZ(Object& obj, Object& startRotation, float endRotation,
                                 float time) {
    const Vector3 start = startRotation.GetTransform().EulerAngles();
    RotateFromTo(obj, startRotation, {start.x, start.y, endRotation},
                 Options(time, engine::kDefaultEase));
}

// --- values ---

void ExtensionMethods::ValueUpdate(Object& obj, float fromValue, float toValue, float time,
                                   Object* scriptRef, std::string_view onUpdate,
                                   std::string_view onComplete) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    tweens->ValueTo(obj, fromValue, toValue, Call(scriptRef, onUpdate),
                    Linear(time, Call(scriptRef, onComplete)));
}

void ExtensionMethods::ValueUpdate(Object& obj, float fromValue, float toValue, float time,
                                   Object* scriptRef, std::string_view onUpdate) {
    ValueUpdate(obj, fromValue, toValue, time, scriptRef, onUpdate, {});
}

void ExtensionMethods::HideHand(Object& obj) {
    engine::TweenSystem* tweens = Tweens();
    if (!tweens)
        return;
    tweens->Stop(obj);
    obj.SetActive(false);
}

// --- interface placement and groups ---

void ExtensionMethods::HAdHideAndSetDefaultPos(Object& obj) {
    HAdHideAndSetPos(obj, {-370.0f, -180.0f, 0.0f});
}

void ExtensionMethods::HAdHideAndSetPos(Object& obj, const Vector3& pos) {
    if (auto* rect = obj.FindComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({pos.x, pos.y});
    obj.SetActive(false);
}

void ExtensionMethods::EnableDrag(Object& obj, bool mode) {
    engine::CanvasGroup& group = GroupOf(obj);
    group.interactable = mode;
    group.blocksRaycasts = mode;
}

void ExtensionMethods::EnableDrag(ObjectList& objs, bool mode) {
    ForEach(objs, [mode](SceneObject& obj) { EnableDrag(obj, mode); });
}

void ExtensionMethods::VisibleObj(Object& obj, bool mode) {
    EnableDrag(obj, mode);
    engine::CanvasGroup& group = GroupOf(obj);
    group.alpha = mode ? 1.0f : 0.0f;
    group.ignoreParentGroups = mode;
}

void ExtensionMethods::VisibleObj(ObjectList& objs, bool mode) {
    ForEach(objs, [mode](SceneObject& obj) {
        EnableDrag(obj, mode);
        GroupOf(obj).alpha = mode ? 1.0f : 0.0f;
    });
}

float ExtensionMethods::getAlpha(Object& obj) {
    const auto* group = obj.FindComponent<engine::CanvasGroup>();
    return group ? group->alpha : 1.0f;
}

float ExtensionMethods::getAlpha(ObjectList& objs) {
    float sum = 0.0f;
    ForEach(objs, [&sum](SceneObject& obj) { sum += getAlpha(obj); });
    return sum;
}

void ExtensionMethods::setAlpha(Object& obj, float alpha) {
    if (auto* group = obj.FindComponent<engine::CanvasGroup>())
        group->alpha = alpha;
}

void ExtensionMethods::setAlpha(ObjectList& objs, float alpha) {
    ForEach(objs, [alpha](SceneObject& obj) { setAlpha(obj, alpha); });
}

// --- images ---

void ExtensionMethods::SetRenderAlpha(Object& obj, float value) {
    if (auto* image = obj.FindComponent<engine::Image>())
        image->SetRenderAlpha(value);
}

void ExtensionMethods::FadeTo(Object& obj, float startVal, float endVal, float time) {
    Show(obj);
    if (auto* image = obj.FindComponent<engine::Image>()) {
        image->SetRenderAlpha(startVal);
        image->FadeAlphaTo(endVal, time, /*realTime=*/true);
    }
}

void ExtensionMethods::FadeTo(ObjectList& objs, float startVal, float endVal, float time) {
    ForEach(objs, [=](SceneObject& obj) { FadeTo(obj, startVal, endVal, time); });
}

void ExtensionMethods::SetSprite(Object& obj, const engine::AssetRef<engine::Sprite>& spr,
                                 float ratio, bool visible) {
    if (auto* image = obj.FindComponent<engine::Image>()) {
        image->SetSprite(spr);
        auto* rect = obj.FindComponent<engine::RectTransform>();
        if (spr && rect && spr->PixelsPerUnit() > 0.0f)
            rect->SetSize(spr->PixelRect().Size() * (ratio / spr->PixelsPerUnit()));
    }
    obj.SetActive(visible);
}

void ExtensionMethods::SetSprite(ObjectList& objs, const engine::AssetRef<engine::Sprite>& spr,
                                 float ratio, bool visible) {
    ForEach(objs, [&](SceneObject& obj) { SetSprite(obj, spr, ratio, visible); });
}

void ExtensionMethods::ChangSprite(Object& obj, const engine::AssetRef<engine::Sprite>& spr) {
    SetSprite(obj, spr, 100.0f, obj.ActiveSelf());
}

engine::AssetRef<engine::Sprite> ExtensionMethods::GetSprite(Object& obj) {
    const auto* image = obj.FindComponent<engine::Image>();
    return image ? image->sprite : nullptr;
}

void ExtensionMethods::SetColor(Object& obj, const engine::Color& targetColor) {
    if (auto* image = obj.FindComponent<engine::Image>())
        image->SetColor(targetColor);
}

engine::Color ExtensionMethods::GetColor(Object& obj) {
    const auto* image = obj.FindComponent<engine::Image>();
    return image ? image->color : engine::Color::White();
}

void ExtensionMethods::FillValue(Object& obj, float fillValue) {
    SetFill(obj, fillValue);
}

void ExtensionMethods::SetFill(Object& obj, float fillValue) {
    if (auto* image = obj.FindComponent<engine::Image>())
        image->SetFillAmount(fillValue);
}

float ExtensionMethods::GetFill(Object& obj) {
    const auto* image = obj.FindComponent<engine::Image>();
    return image ? image->fillAmount : 0.0f;
}

// --- numbers ---

float ExtensionMethods::SetRange(float value, float orgStartLimit, float orgEndLimit) {
    const float span = orgEndLimit - orgStartLimit;
    if (span == 0.0f || !std::isfinite(span)) {
        engine::log::Error("ExtensionMethods::SetRange: the range {}..{} is empty; 0 is used",
                           orgStartLimit, orgEndLimit);
        return 0.0f;
    }
    return (value - orgStartLimit) / span;
}

float ExtensionMethods::SetRange(float value, float orgStartLimit, float orgEndLimit,
                                 float newStartLimit, float newEndLimit) {
    return newStartLimit +
           SetRange(value, orgStartLimit, orgEndLimit) * (newEndLimit - newStartLimit);
}

// --- transforms ---

Vector3 ExtensionMethods::GetScale(Object& obj) {
    return obj.GetTransform().LocalScale();
}

Vector3 ExtensionMethods::GetScale(ObjectList& objs) {
    Vector3 sum = Vector3::Zero();
    ForEach(objs, [&sum](SceneObject& obj) { sum += obj.GetTransform().LocalScale(); });
    return sum;
}

void ExtensionMethods::SetScale(Object& obj, float scale) {
    obj.GetTransform().SetLocalScale(Uniform(scale));
}

void ExtensionMethods::SetScale(Object& obj, float x, float y, float z) {
    obj.GetTransform().SetLocalScale({x, y, z});
}

void ExtensionMethods::SetScale(Object& obj, Object& targetObj) {
    obj.GetTransform().SetLocalScale(targetObj.GetTransform().LocalScale());
}

void ExtensionMethods::SetRotation(Object& obj, float rotValueX, float rotValueY, float rotValueZ) {
    obj.GetTransform().SetEulerAngles({rotValueX, rotValueY, rotValueZ});
}

void ExtensionMethods::SetRotation(Object& obj, Object& targetObj) {
    obj.GetTransform().SetRotation(targetObj.GetTransform().Rotation());
}

void ExtensionMethods::SetPosition(Object& obj, const Vector3& position) {
    obj.GetTransform().SetPosition(position);
}

void ExtensionMethods::SetPosition(Object& obj, float x, float y, float z) {
    obj.GetTransform().SetPosition({x, y, z});
}

void ExtensionMethods::SetPosition(Object& obj, Object& targetObj) {
    obj.GetTransform().SetPosition(WorldPosition(targetObj));
}

void ExtensionMethods::SetLocalPosition(Object& obj, const Vector3& position) {
    obj.GetTransform().SetLocalPosition(position);
}

void ExtensionMethods::SetLocalPosition(Object& obj, float x, float y, float z) {
    obj.GetTransform().SetLocalPosition({x, y, z});
}

void ExtensionMethods::SetLocalPosition(Object& obj, Object& targetObj) {
    obj.GetTransform().SetLocalPosition(targetObj.GetTransform().LocalPosition());
}

Vector3 ExtensionMethods::GetPosition(Object& obj) {
    return WorldPosition(obj);
}

Vector3 ExtensionMethods::GetLocalPosition(Object& obj) {
    return obj.GetTransform().LocalPosition();
}

void ExtensionMethods::SetPositionAndVisible(Object& obj, Object& targetObj, bool visible) {
    SetPosition(obj, targetObj);
    obj.SetActive(visible);
    EnableDrag(targetObj, true);
}

void ExtensionMethods::ObjectOffset(Object& obj, float x, float y) {
    obj.GetTransform().SetPosition(WorldPosition(obj) + Vector3{x, y, 0.0f});
}

void ExtensionMethods::getMousePosition(Object& obj) {
    engine::Engine& engine = obj.GetEngine();
    const auto* input = engine.GetService<engine::Input>();
    if (!input) {
        engine::log::Error("ExtensionMethods::getMousePosition: no input; '{}' stays put",
                           obj.Name());
        return;
    }
    SceneObject* cameraObject = engine.Find("Main Camera");
    const auto* camera = cameraObject ? cameraObject->FindComponent<engine::Camera>() : nullptr;
    if (!camera)
        return;
    const engine::Vector2 pointer = input->MousePosition();
    obj.GetTransform().SetPosition(camera->ScreenToWorldPoint({pointer.x, pointer.y, 100.0f}));
}

float ExtensionMethods::getDistance(Object& obj, Object& targetObj) {
    const Vector3 a = WorldPosition(obj);
    const Vector3 b = WorldPosition(targetObj);
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool ExtensionMethods::CheckHit(Object& obj, Object& targetObj, float maxX, float maxY) {
    const Vector3 a = WorldPosition(obj);
    const Vector3 b = WorldPosition(targetObj);
    return std::abs(a.x - b.x) < maxX && std::abs(a.y - b.y) < maxY;
}

void ExtensionMethods::SetPivot(Object& obj, Object& targetObj) {
    auto* rect = obj.FindComponent<engine::RectTransform>();
    const auto* target = targetObj.FindComponent<engine::RectTransform>();
    if (rect && target)
        rect->SetPivot(target->pivot);
}

// --- children ---

ExtensionMethods::ObjectList& ExtensionMethods::getObjectsFromGroup(Object& obj, ObjectList& list) {
    const engine::Transform& group = obj.GetTransform();
    if (list.size() < group.ChildCount())
        list.resize(group.ChildCount(), nullptr);
    for (std::size_t i = 0; i < group.ChildCount(); ++i)
        list[i] = &group.Child(i);
    return list;
}

int ExtensionMethods::Length(Object& obj) {
    return static_cast<int>(obj.GetTransform().ChildCount());
}

// --- animation and effects ---

void ExtensionMethods::Play(Object& obj, std::string_view stateName, bool visible) {
    obj.SetActive(visible);
    if (auto* animator = obj.FindComponent<engine::Animator>()) {
        animator->SetEnabled(true);
        animator->Play(stateName, 0.0f);
    }
}

void ExtensionMethods::EnableAnimation(Object& obj, bool mode) {
    if (auto* animator = obj.FindComponent<engine::Animator>())
        animator->SetEnabled(mode);
}

void ExtensionMethods::EnableAnimation(ObjectList& objs, bool mode) {
    ForEach(objs, [mode](SceneObject& obj) { EnableAnimation(obj, mode); });
}

void ExtensionMethods::PlayRewardParticle(Object& obj) {
    SceneObject* reward = obj.GetEngine().Find("Reward Particle");
    if (!reward)
        return;
    reward->GetTransform().SetPosition(WorldPosition(obj));
    if (auto* particles = reward->FindComponent<engine::ParticleSystem>())
        particles->Play();
}

// --- activity, flags and lists ---

void ExtensionMethods::Active(Object& /*obj*/, bool /*mode*/) {}

void ExtensionMethods::Active(ObjectList& objs, bool mode) {
    ForEach(objs, [mode](SceneObject& obj) { obj.SetActive(mode); });
}

void ExtensionMethods::BoolControl(std::vector<bool>& flags, bool mode) {
    std::fill(flags.begin(), flags.end(), mode);
}

std::vector<bool>& ExtensionMethods::CheckLevels(std::vector<bool>& flags, std::string_view str) {
    if (flags.size() < str.size())
        flags.resize(str.size(), false);
    for (std::size_t i = 0; i < str.size(); ++i)
        flags[i] = str[i] != '0';
    return flags;
}

bool ExtensionMethods::NameCheck(Object& obj) {
    std::string_view name = obj.Name();
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!name.empty() && isSpace(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isSpace(name.back()))
        name.remove_suffix(1);
    // from_chars takes a minus sign but not a plus.
    if (name.size() > 1 && name.front() == '+' && name[1] != '-')
        name.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    return !name.empty() && error == std::errc{} && end == name.data() + name.size();
}

std::vector<int>& ExtensionMethods::GenerateRandArray(std::vector<int>& ary, int maxN) {
    if (maxN < 0) {
        engine::log::Error("ExtensionMethods::GenerateRandArray: count {} is negative; the list "
                           "is left as it is",
                           maxN);
        return ary;
    }
    const std::size_t n = maxN == 0 ? ary.size() : static_cast<std::size_t>(maxN);
    if (ary.size() < n)
        ary.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ary[i] = static_cast<int>(i);
    Shuffle(ary, n);
    return ary;
}

std::vector<int>& ExtensionMethods::ShuffleArray(std::vector<int>& ary) {
    Shuffle(ary, ary.size());
    return ary;
}

} // namespace game
