#include "engine/ui/image.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

struct UvBox {
    Vector2 min{0.0f, 0.0f};
    Vector2 max{1.0f, 1.0f};
};

UvBox SpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->GetTexture())
        return {};
    const Texture& tex = *sprite->GetTexture();
    if (tex.Width() <= 0 || tex.Height() <= 0)
        return {};
    const float w = static_cast<float>(tex.Width());
    const float h = static_cast<float>(tex.Height());
    const Rect& r = sprite->PixelRect();
    // Sprite rects count rows from the top; texture coordinates from the bottom.
    return {{r.x / w, 1.0f - (r.y + r.height) / h}, {(r.x + r.width) / w, 1.0f - r.y / h}};
}

Vector2 UvAt(const Rect& rect, const UvBox& uv, Vector2 p) {
    const float fx = rect.width > 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
    const float fy = rect.height > 0.0f ? (p.y - rect.y) / rect.height : 0.0f;
    return {uv.min.x + (uv.max.x - uv.min.x) * fx, uv.min.y + (uv.max.y - uv.min.y) * fy};
}

// Shrinks `rect` to the sprite's aspect, keeping the pivot's place.
Rect FitAspect(const Rect& rect, const Sprite& sprite, Vector2 pivot) {
    const Rect& px = sprite.PixelRect();
    if (px.width <= 0.0f || px.height <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f)
        return rect;
    const float spriteRatio = px.width / px.height;
    const float rectRatio = rect.width / rect.height;
    Rect r = rect;
    if (spriteRatio > rectRatio) {
        r.height = rect.width / spriteRatio;
        r.y += (rect.height - r.height) * pivot.y;
    } else {
        r.width = rect.height * spriteRatio;
        r.x += (rect.width - r.width) * pivot.x;
    }
    return r;
}

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    return d;
}

Vector2 Direction(float degrees) {
    const float a = degrees * scalar::kDeg2Rad;
    return {std::cos(a), std::sin(a)};
}

// The point where the ray from `c` (inside or on the edge of `r`) along `dir` leaves `r`.
Vector2 ExitPoint(const Rect& r, Vector2 c, Vector2 dir) {
    float t = 1e30f;
    if (dir.x > 1e-6f)
        t = std::min(t, (r.x + r.width - c.x) / dir.x);
    else if (dir.x < -1e-6f)
        t = std::min(t, (r.x - c.x) / dir.x);
    if (dir.y > 1e-6f)
        t = std::min(t, (r.y + r.height - c.y) / dir.y);
    else if (dir.y < -1e-6f)
        t = std::min(t, (r.y - c.y) / dir.y);
    t = std::max(t, 0.0f);
    return {c.x + dir.x * t, c.y + dir.y * t};
}

// A fan from `centre` over the part of `r` between the start angle and the start plus
// `sweep` degrees (clockwise on the screen when `clockwise`).
void AddSector(UiGeometry& out, const Rect& r, const UvBox& uv, Vector2 centre, float start,
               float sweep, bool clockwise, Rgba8 color) {
    const float sign = clockwise ? -1.0f : 1.0f;
    std::array<Vector2, 6> points;
    std::size_t count = 0;
    points[count++] = ExitPoint(r, centre, Direction(start));
    const std::array<Vector2, 4> corners = {
        {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}}};
    std::array<std::pair<float, Vector2>, 4> inside;
    std::size_t insideCount = 0;
    for (const Vector2& corner : corners) {
        const Vector2 d = corner - centre;
        if (d.SqrMagnitude() < 1e-10f)
            continue; // the fan's own centre
        const float angle = std::atan2(d.y, d.x) * scalar::kRad2Deg;
        const float progress = Wrap360((angle - start) * sign);
        if (progress > 1e-3f && progress < sweep - 1e-3f)
            inside[insideCount++] = {progress, corner};
    }
    // At most four corners: an insertion sort by progress (std::sort here trips a false
    // out-of-bounds warning of GCC 12 on small arrays).
    for (std::size_t i = 1; i < insideCount; ++i)
        for (std::size_t j = i; j > 0 && inside[j - 1].first > inside[j].first; --j)
            std::swap(inside[j - 1], inside[j]);
    for (std::size_t i = 0; i < insideCount; ++i)
        points[count++] = inside[i].second;
    points[count++] = ExitPoint(r, centre, Direction(start + sign * sweep));
    const UiVertex c{centre, UvAt(r, uv, centre), color};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const UiVertex a{points[i], UvAt(r, uv, points[i]), color};
        const UiVertex b{points[i + 1], UvAt(r, uv, points[i + 1]), color};
        out.AddQuad(c, a, b, b);
    }
}

void AddFilled(UiGeometry& out, const Rect& r, const UvBox& uv, const Image& image, Rgba8 color) {
    const float amount = scalar::Clamp01(std::isfinite(image.fillAmount) ? image.fillAmount : 0.0f);
    if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f)
        return;
    const int origin = image.fillOrigin;
    switch (image.fillMethod) {
    case FillMethod::Horizontal: {
        Rect part = r;
        part.width = r.width * amount;
        if (origin == 1)
            part.x = r.x + r.width - part.width;
        out.AddRect(part, UvAt(r, uv, part.Min()), UvAt(r, uv, part.Max()), color);
        return;
    }
    case FillMethod::Vertical: {
        Rect part = r;
        part.height = r.height * amount;
        if (origin == 1)
            part.y = r.y + r.height - part.height;
        out.AddRect(part, UvAt(r, uv, part.Min()), UvAt(r, uv, part.Max()), color);
        return;
    }
    default:
        break;
    }
    if (amount >= 1.0f) {
        out.AddRect(r, uv.min, uv.max, color);
        return;
    }
    const Vector2 lo = r.Min();
    const Vector2 hi = r.Max();
    const Vector2 mid = r.Center();
    Vector2 centre = mid;
    float spanStart = 0.0f; // the span of angles the fill covers, counter-clockwise
    float range = 360.0f;
    switch (image.fillMethod) {
    case FillMethod::Radial90: {
        static constexpr float kStarts[] = {0.0f, 270.0f, 180.0f, 90.0f};
        const Vector2 at[] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
        const int o = std::clamp(origin, 0, 3);
        centre = at[o];
        spanStart = kStarts[o];
        range = 90.0f;
        break;
    }
    case FillMethod::Radial180: {
        static constexpr float kStarts[] = {0.0f, 270.0f, 180.0f, 90.0f};
        const Vector2 at[] = {{mid.x, lo.y}, {lo.x, mid.y}, {mid.x, hi.y}, {hi.x, mid.y}};
        const int o = std::clamp(origin, 0, 3);
        centre = at[o];
        spanStart = kStarts[o];
        range = 180.0f;
        break;
    }
    default: {
        // The direction the fill starts in: down, right, up, left.
        static constexpr float kStarts[] = {270.0f, 0.0f, 90.0f, 180.0f};
        spanStart = kStarts[std::clamp(origin, 0, 3)];
        break;
    }
    }
    // Clockwise fills start at the counter-clockwise end of the span.
    float start = spanStart;
    if (image.fillClockwise && range < 360.0f)
        start = spanStart + range;
    AddSector(out, r, uv, centre, start, range * amount, image.fillClockwise, color);
}

void AddSliced(UiGeometry& out, const Rect& r, const Sprite& sprite, const UvBox& uv, bool center,
               Rgba8 color) {
    const Vector4& b = sprite.Border();
    const Rect& px = sprite.PixelRect();
    float left = b.x, bottom = b.y, right = b.z, top = b.w;
    // A rectangle smaller than the borders shrinks them in proportion.
    if (left + right > r.width && left + right > 0.0f) {
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0.0f) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float du = px.width > 0.0f ? (uv.max.x - uv.min.x) / px.width : 0.0f;
    const float dv = px.height > 0.0f ? (uv.max.y - uv.min.y) / px.height : 0.0f;
    const float us[4] = {uv.min.x, uv.min.x + b.x * du, uv.max.x - b.z * du, uv.max.x};
    const float vs[4] = {uv.min.y, uv.min.y + b.y * dv, uv.max.y - b.w * dv, uv.max.y};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (!center && x == 1 && y == 1)
                continue;
            if (xs[x + 1] - xs[x] <= 0.0f || ys[y + 1] - ys[y] <= 0.0f)
                continue;
            out.AddRect(Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]), {us[x], vs[y]},
                        {us[x + 1], vs[y + 1]}, color);
        }
}

} // namespace

void Image::Describe(TypeBuilder& b) {
    Graphic::Describe(b);
    b.Field<&Image::sprite>("sprite");
    // "type" names the component in a scene file, so the field goes by another name there.
    b.Field<&Image::type>("imageType");
    b.Field<&Image::fillMethod>("fillMethod");
    b.Field<&Image::fillOrigin>("fillOrigin");
    b.Field<&Image::fillAmount>("fillAmount");
    b.Field<&Image::fillClockwise>("fillClockwise");
    b.Field<&Image::preserveAspect>("preserveAspect");
    b.Field<&Image::fillCenter>("fillCenter");
}

void Image::SetSprite(AssetRef<Sprite> value) {
    sprite = std::move(value);
    SetDirty();
}

void Image::SetFillAmount(float value) {
    fillAmount = scalar::Clamp01(value);
    SetDirty();
}

void Image::SetNativeSize() {
    if (!sprite)
        return;
    if (RectTransform* rt = GetRectTransform())
        rt->SetSize(sprite->PixelRect().Size());
}

void Image::BuildGeometry(UiGeometry& out) {
    Rect r = CurrentRect();
    const Rgba8 c = color.ToRgba8();
    const UvBox uv = SpriteUv(sprite.get());
    const RectTransform* rt = GetRectTransform();
    const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    const bool sliced = type == ImageType::Sliced && sprite && sprite->Border() != Vector4{};
    if (preserveAspect && sprite && !sliced)
        r = FitAspect(r, *sprite, pivot);
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    if (type == ImageType::Filled)
        AddFilled(out, r, uv, *this, c);
    else if (sliced)
        AddSliced(out, r, *sprite, uv, fillCenter, c);
    else
        out.AddRect(r, uv.min, uv.max, c);
}

const AssetRef<Texture>& Image::MainTexture() const {
    if (sprite)
        return sprite->GetTexture();
    return Graphic::MainTexture();
}

} // namespace engine
