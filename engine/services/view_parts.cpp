/*
 * Copies a template into the running game and fills in its parts. CopyTemplate hands out the root
 * of the copy, and the setters look parts up below it through Part or Find, which write the error
 * line themselves, so a setter only has to skip a null. Repeat works on a list of row copies that
 * the caller keeps between calls.
 */
#include "engine/services/view_parts.hpp"

#include "engine/core/engine.hpp"
#include "engine/scene/template_library.hpp"
#include "engine/services/overlay_screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

namespace engine::view_parts {

SceneObject* CopyTemplate(Engine& engine, std::string_view templateName, int sortingOrder,
                          std::string_view what, bool needsOverlay) {
    auto* library = engine.GetService<TemplateLibrary>();
    if (templateName.empty() || !library) {
        log::Error("{}: no template to draw it with{}", what,
                   library ? "" : " (no template library)");
        return nullptr;
    }
    SceneObject* root = library->Get(templateName);
    if (!root)
        return nullptr; // the library said why
    // Tested on the template itself, so a refusal happens before any copy exists.
    if (needsOverlay && !root->FindComponent<OverlayScreen>()) {
        log::Error("{}: the template \"{}\" has no OverlayScreen to close it with", what,
                   templateName);
        return nullptr;
    }
    SceneObject& copy = engine.Copy(*root);
    engine.KeepAcrossScenes(copy);
    if (auto* canvas = copy.FindComponent<Canvas>())
        canvas->sortingOrder = sortingOrder;
    return &copy;
}

SceneObject* Part(const SceneObject& root, std::string_view path) {
    SceneObject* part = root.GetTransform().Find(path);
    if (!part)
        log::Error("{}: the screen has no part \"{}\"", root.Name(), path);
    return part;
}

void SetText(const SceneObject& root, std::string_view path, std::string_view text) {
    if (auto* label = Find<Text>(root, path))
        label->SetText(text);
}

void SetActive(const SceneObject& root, std::string_view path, bool active) {
    if (SceneObject* part = Part(root, path))
        part->SetActive(active);
}

void SetColor(const SceneObject& root, std::string_view path, Color color) {
    if (auto* graphic = Find<Graphic>(root, path))
        graphic->SetColor(color);
}

// Surplus copies stay in the list: with three made and a count of two, the third is hidden, and a
// later call for three shows it again.
std::size_t Repeat(const SceneObject& row, std::size_t count, Vector2 step,
                   std::vector<Ref<SceneObject>>& made) {
    SceneObject* parent = row.GetTransform().Parent();
    const auto* rowRect = row.FindComponent<RectTransform>();
    // Copies lost with their screen's parts are made again.
    std::erase_if(made, [](const Ref<SceneObject>& copy) { return !copy.Get(); });
    while (made.size() < count) {
        SceneObject& copy = row.GetEngine().Copy(row, parent);
        copy.SetName(fmt::format("{} {}", row.Name(), made.size() + 1));
        made.emplace_back(&copy);
    }
    // Reused copies are placed again as well, because dropping a lost one shifts those behind it
    // down an index. With a step of (0, -40), index 2 lands at the row's position plus (0, -80).
    for (std::size_t i = 0; i < made.size(); ++i) {
        SceneObject& copy = *made[i].Get();
        if (auto* rect = copy.FindComponent<RectTransform>(); rect && rowRect)
            rect->SetAnchoredPosition(rowRect->anchoredPosition + step * static_cast<float>(i));
        copy.SetActive(i < count);
    }
    return count;
}

} // namespace engine::view_parts
