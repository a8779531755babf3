#pragma once
// Text widgets: UTF-8 strings drawn from a TrueType font in a rectangle.

#include "engine/scene/font.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text_layout.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GlyphAtlas;

/// A block of text in its rectangle. `fontSize` is in canvas units per em; glyphs are
/// rasterised at the size they appear on the screen, so text is crisp whatever the
/// canvas's scale. With best fit the size shrinks from resizeTextMaxSize towards
/// resizeTextMinSize until the text fits the rectangle.
class Text final : public Graphic {
public:
    std::string text;
    AssetRef<Font> font;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1.0f;

    static void Describe(TypeBuilder& b);

    /// Sets the string (and asks for new geometry when it changes).
    void SetText(std::string_view value);
    /// The size the text needs when wrapped at `width` canvas units (unwrapped when
    /// `width` <= 0 or wrapping is off), at fontSize.
    Vector2 PreferredSize(float width) const;
    /// The font size of the last layout (the chosen one with best fit).
    int ResolvedFontSize() const { return resolvedSize_; }
    /// The last layout (for measurement and tests).
    const TextLayout& Layout() const { return layout_; }

    void BuildGeometry(UiGeometry& out) override;
    const AssetRef<Texture>& MainTexture() const override;
    std::uint64_t TextureVersion() const override;

    bool SnapToPixels() const override { return true; }

private:
    // Everything but the string that the last layout depended on.
    struct LayoutKey {
        const Font* font = nullptr;
        Rect rect;
        float scale = 0.0f;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
        VerticalWrapMode vertical = VerticalWrapMode::Truncate;
        bool bestFit = false;
        int minSize = 0;
        int maxSize = 0;
        float lineSpacing = 0.0f;
        bool operator==(const LayoutKey&) const = default;
    };
    TextSettings SettingsFor(int size, float scale) const;
    GlyphAtlas* Atlas() const;
    void Relayout(GlyphAtlas& atlas, const Rect& rect, float scale);

    TextLayout layout_;
    LayoutKey laidKey_;
    std::string laidText_;
    bool laidOut_ = false;
    mutable std::shared_ptr<GlyphAtlas> atlas_;
    AssetRef<Texture> texture_;
    std::uint64_t textureVersion_ = 0;
    int resolvedSize_ = 0;
};

} // namespace engine
