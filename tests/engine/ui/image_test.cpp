// Image geometry: fills (horizontal, vertical and the three radial kinds from each side,
// both ways round), nine-slice borders, aspect keeping and native size. Fills are checked
// by the area they cover and by points that must and must not be covered.

#include "engine/scene/sprite.hpp"
#include "engine/scene/texture.hpp"
#include "engine/ui/image.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::FillMethod;
using engine::Image;
using engine::ImageType;
using engine::UiGeometry;
using engine::Vector2;
using lanefire::test::UiTest;

float Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

float Area(const UiGeometry& g) {
    float total = 0.0f;
    const auto v = g.Vertices();
    for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
        float twice = 0.0f;
        for (std::size_t k = 0; k < 4; ++k) {
            const Vector2 a = v[q + k].position;
            const Vector2 b = v[q + (k + 1) % 4].position;
            twice += a.x * b.y - b.x * a.y;
        }
        total += std::fabs(twice) * 0.5f;
    }
    return total;
}

// Whether a point lies inside any quad (each convex, either winding).
bool Covers(const UiGeometry& g, Vector2 p) {
    const auto v = g.Vertices();
    for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
        bool anyPositive = false;
        bool anyNegative = false;
        for (std::size_t k = 0; k < 4; ++k) {
            const Vector2 a = v[q + k].position;
            const Vector2 b = v[q + (k + 1) % 4].position;
            if ((b - a).SqrMagnitude() < 1e-8f)
                continue; // a triangle's repeated corner
            const float c = Cross(a, b, p);
            anyPositive |= c > 1e-4f;
            anyNegative |= c < -1e-4f;
        }
        if (!(anyPositive && anyNegative))
            return true;
    }
    return false;
}

class ImageTest : public UiTest {
protected:
    // A 200 x 200 image centred on its pivot: its rectangle spans -100..100 both ways.
    Image& MakeImage(Vector2 size = {200, 200}) {
        auto& canvas = MakeCanvas("Canvas");
        auto& rt = MakeRect("Image", canvas.Object(), {0.5f, 0.5f}, {0, 0}, size);
        return rt.Object().AddComponent<Image>();
    }

    static engine::AssetRef<engine::Sprite> MakeSprite(int w, int h, engine::Vector4 border = {}) {
        auto texture = std::make_shared<engine::Texture>(
            w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255));
        return std::make_shared<engine::Sprite>(
            texture, engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)},
            Vector2{0.5f, 0.5f}, border, 100.0f);
    }
};

TEST_F(ImageTest, FilledImagesCoverTheirShareFromTheirOrigin) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area; // share of the rectangle
        std::vector<Vector2> covered;
        std::vector<Vector2> uncovered;
    };
    const Case cases[] = {
        {"horizontal from the left",
         FillMethod::Horizontal,
         0,
         true,
         0.5f,
         0.5f,
         {{-50, 0}},
         {{50, 0}}},
        {"horizontal from the right",
         FillMethod::Horizontal,
         1,
         true,
         0.25f,
         0.25f,
         {{80, 0}},
         {{0, 0}}},
        {"vertical from the bottom",
         FillMethod::Vertical,
         0,
         true,
         0.5f,
         0.5f,
         {{0, -50}},
         {{0, 50}}},
        {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, 0.5f, {{0, 50}}, {{0, -50}}},
        {"dial from the bottom, clockwise",
         FillMethod::Radial360,
         0,
         true,
         0.25f,
         0.25f,
         {{-50, -50}},
         {{50, -50}, {-50, 50}}},
        {"dial from the bottom, counter-clockwise",
         FillMethod::Radial360,
         0,
         false,
         0.25f,
         0.25f,
         {{50, -50}},
         {{-50, -50}}},
        {"dial from the top, half",
         FillMethod::Radial360,
         2,
         true,
         0.5f,
         0.5f,
         {{50, 10}},
         {{-50, 10}}},
        {"dial from the right, clockwise",
         FillMethod::Radial360,
         1,
         true,
         0.25f,
         0.25f,
         {{50, -50}},
         {{50, 50}}},
        {"dial an eighth: a triangle",
         FillMethod::Radial360,
         0,
         true,
         0.125f,
         0.125f,
         {{-20, -80}},
         {{-80, -20}}},
        {"dial three quarters",
         FillMethod::Radial360,
         0,
         true,
         0.75f,
         0.75f,
         {{50, 50}, {-50, 50}},
         {{50, -50}}},
        {"half dial on the bottom edge",
         FillMethod::Radial180,
         0,
         true,
         0.5f,
         0.5f,
         {{-50, 0}},
         {{50, 0}}},
        {"half dial on the left edge",
         FillMethod::Radial180,
         1,
         true,
         0.5f,
         0.5f,
         {{0, 50}},
         {{0, -50}}},
        {"quarter dial in the bottom-left corner",
         FillMethod::Radial90,
         0,
         true,
         0.5f,
         0.5f,
         {{-80, 50}},
         {{50, -80}}},
        {"quarter dial, the other way",
         FillMethod::Radial90,
         0,
         false,
         0.5f,
         0.5f,
         {{50, -80}},
         {{-80, 50}}},
        {"quarter dial in the top-right corner",
         FillMethod::Radial90,
         2,
         true,
         0.5f,
         0.5f,
         {{80, -50}},
         {{-50, 80}}},
        {"empty", FillMethod::Radial360, 0, true, 0.0f, 0.0f, {}, {{0, -50}}},
        {"full", FillMethod::Radial360, 0, true, 1.0f, 1.0f, {{90, 90}, {-90, -90}}, {}},
        {"above one is full", FillMethod::Radial180, 0, true, 1.5f, 1.0f, {{90, 90}}, {}},
        {"not a number is empty",
         FillMethod::Horizontal,
         0,
         true,
         std::numeric_limits<float>::quiet_NaN(),
         0.0f,
         {},
         {{0, 0}}},
    };
    Image& image = MakeImage();
    image.type = ImageType::Filled;
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.fillAmount = c.amount;
        UiGeometry g;
        image.BuildGeometry(g);
        EXPECT_NEAR(Area(g), c.area * 200 * 200, 1.0f) << c.name;
        for (Vector2 p : c.covered)
            EXPECT_TRUE(Covers(g, p)) << c.name << " should cover " << p.x << ", " << p.y;
        for (Vector2 p : c.uncovered)
            EXPECT_FALSE(Covers(g, p)) << c.name << " should leave " << p.x << ", " << p.y;
    }
}

TEST_F(ImageTest, FillTakesTheMatchingPartOfTheSprite) {
    Image& image = MakeImage({200, 100});
    image.sprite = MakeSprite(64, 32);
    image.type = ImageType::Filled;
    image.fillMethod = FillMethod::Horizontal;
    image.fillAmount = 0.5f;
    UiGeometry g;
    image.BuildGeometry(g);
    ASSERT_EQ(g.QuadCount(), 1u);
    float maxU = 0.0f;
    float maxX = -1e9f;
    for (const auto& v : g.Vertices()) {
        maxU = std::max(maxU, v.uv.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(maxU, 0.5f, 1e-5f);
    EXPECT_NEAR(maxX, 0.0f, 1e-4f);
}

TEST_F(ImageTest, SlicedBordersKeepTheirSize) {
    Image& image = MakeImage({200, 100});
    image.sprite = MakeSprite(64, 64, {16, 8, 16, 8});
    image.type = ImageType::Sliced;
    UiGeometry g;
    image.BuildGeometry(g);
    ASSERT_EQ(g.QuadCount(), 9u);
    // The first quad is the bottom-left corner: 16 x 8 units, a quarter by an eighth of
    // the texture.
    const auto v = g.Vertices();
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 16, 1e-4f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, 8, 1e-4f);
    EXPECT_NEAR(v[2].uv.x - v[0].uv.x, 0.25f, 1e-5f);
    EXPECT_NEAR(v[2].uv.y - v[0].uv.y, 0.125f, 1e-5f);
    EXPECT_NEAR(Area(g), 200 * 100, 0.5f);

    image.fillCenter = false;
    g.Clear();
    image.BuildGeometry(g);
    EXPECT_EQ(g.QuadCount(), 8u);
    EXPECT_NEAR(Area(g), 200 * 100 - 168 * 84, 0.5f);

    // Smaller than its borders: they shrink in proportion and still cover it exactly.
    image.fillCenter = true;
    image.GetRectTransform()->SetSize({16, 100});
    g.Clear();
    image.BuildGeometry(g);
    EXPECT_NEAR(g.Vertices()[2].position.x - g.Vertices()[0].position.x, 8, 1e-4f);
    EXPECT_NEAR(Area(g), 16 * 100, 0.5f);
}

TEST_F(ImageTest, PreserveAspectAndNativeSize) {
    Image& image = MakeImage();
    image.sprite = MakeSprite(64, 32);
    image.preserveAspect = true;
    UiGeometry g;
    image.BuildGeometry(g);
    ASSERT_EQ(g.QuadCount(), 1u);
    EXPECT_NEAR(g.Vertices()[0].position.y, -50, 1e-4f);
    EXPECT_NEAR(g.Vertices()[2].position.y, 50, 1e-4f);
    EXPECT_NEAR(g.Vertices()[0].position.x, -100, 1e-4f);

    image.SetNativeSize();
    EXPECT_NEAR(image.GetRectTransform()->Size().x, 64, 1e-4f);
    EXPECT_NEAR(image.GetRectTransform()->Size().y, 32, 1e-4f);
    // Without a sprite there is no native size: nothing changes.
    image.sprite = nullptr;
    image.SetNativeSize();
    EXPECT_NEAR(image.GetRectTransform()->Size().x, 64, 1e-4f);
}

} // namespace
