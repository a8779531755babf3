#pragma once
// Text in the world (signs, floating scores), drawn from a TrueType font.

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/scene/font.hpp"

#include <cstdint>
#include <string>

namespace engine {

/// Which point of the text block sits at the object's origin.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr EnumName<TextAnchor> kNames[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
};

/// How the lines of a text block line up with each other.
enum class TextAlignment : std::uint8_t { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
    static constexpr EnumName<TextAlignment> kNames[] = {{"Left", TextAlignment::Left},
                                                         {"Center", TextAlignment::Center},
                                                         {"Right", TextAlignment::Right}};
};

/// Text drawn in the object's x-y plane, facing -z. Glyphs come from the font's glyph
/// atlas, rasterised once at one size (printable ASCII; other bytes show as '?'). Lines
/// break at '\n'.
class TextMesh final : public Component {
public:
    AssetRef<Font> font;
    std::string text;
    /// Height of one line, metres.
    float characterSize = 1.0f;
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;

    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int slot_ = -1;
};

} // namespace engine
