#include "engine/ui/graphic.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void Graphic::Describe(TypeBuilder& b) {
    b.Field<&Graphic::color>("color");
    b.Field<&Graphic::raycastTarget>("raycastTarget");
}

void Graphic::OnCreate() {
    // A graphic is laid out by its rectangle; a scene that forgot one gets the default.
    RectTransform* rt = Object().FindComponent<RectTransform>();
    if (!rt)
        rt = &Object().AddComponent<RectTransform>();
    if (!rt->graphic_.Get())
        rt->graphic_.Set(this);
}

void Graphic::OnDestroy() {
    if (RectTransform* rt = Object().FindComponent<RectTransform>();
        rt && rt->graphic_.Get() == this)
        rt->graphic_.Set(nullptr);
}

void Graphic::BuildGeometry(UiGeometry& out) {
    out.AddRect(CurrentRect(), {0.0f, 0.0f}, {1.0f, 1.0f}, color.ToRgba8());
}

Rect Graphic::CurrentRect() const {
    if (placed_)
        return placedRect_;
    const RectTransform* rt = GetRectTransform();
    return rt ? rt->GetRect() : Rect{};
}

float Graphic::CurrentScale() const {
    if (placed_)
        return placedScale_;
    const Canvas* canvas = GetCanvas();
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

const AssetRef<Texture>& Graphic::MainTexture() const {
    static const AssetRef<Texture> kNone;
    return kNone;
}

void Graphic::SetColor(Color value) {
    if (value == color)
        return;
    color = value;
    dirty_ = true;
}

void Graphic::FadeColorTo(Color target, float duration, bool realTime) {
    fadeFrom_ = fadeColor_;
    fadeTo_ = target;
    fadeAlphaOnly_ = false;
    fadeRealTime_ = realTime;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = duration;
    fading_ = true;
    StepFade(0.0f, 0.0f);
}

void Graphic::FadeAlphaTo(float alpha, float duration, bool realTime) {
    Color target = fadeColor_;
    target.a = alpha;
    FadeColorTo(target, duration, realTime);
    fadeAlphaOnly_ = true;
}

void Graphic::SetRenderAlpha(float alpha) {
    fading_ = false;
    fadeColor_.a = scalar::Clamp01(alpha);
    dirty_ = true;
}

void Graphic::StepFade(float scaledSeconds, float realSeconds) {
    if (!fading_)
        return;
    fadeElapsed_ += fadeRealTime_ ? realSeconds : scaledSeconds;
    const float t = fadeDuration_ > 0.0f ? scalar::Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
    const Color next = Color::Lerp(fadeFrom_, fadeTo_, t);
    if (fadeAlphaOnly_)
        fadeColor_.a = next.a;
    else
        fadeColor_ = next;
    if (t >= 1.0f)
        fading_ = false;
    dirty_ = true;
}

RectTransform* Graphic::GetRectTransform() const {
    return Object().FindComponent<RectTransform>();
}

Canvas* Graphic::GetCanvas() const {
    return Object().FindComponentAbove<Canvas>(true);
}

} // namespace engine
