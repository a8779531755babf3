#pragma once
// Filling in the parts of a screen copied from a template, found by their path below its
// root. A template without the part is a content error: one line names the screen and the
// part, and the rest of the screen is filled in.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"

#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::view_parts {

/// A copy of the template `templateName`, kept across scene changes, its canvas (when it
/// has one) drawn at `sortingOrder`. Null, with one error line naming `what` ("the
/// banner"), when no template is named, there is no template library, or the template
/// cannot be loaded; with `needsOverlay`, also when its root has no OverlayScreen (a screen
/// that covers the game must have a way to close it).
SceneObject* CopyTemplate(Engine& engine, std::string_view templateName, int sortingOrder,
                          std::string_view what, bool needsOverlay);

/// The object at `path` below `root`, or null with an error line.
SceneObject* Part(const SceneObject& root, std::string_view path);

/// The first `T` on the object at `path` below `root`, or null with an error line.
template <class T>
T* Find(const SceneObject& root, std::string_view path) {
    SceneObject* part = Part(root, path);
    T* found = part ? part->FindComponent<T>() : nullptr;
    if (part && !found)
        log::Error("{}: \"{}\" has no {}", root.Name(), path, ComponentTypeOf<T>().Name());
    return found;
}

/// Sets the Text at `path`.
void SetText(const SceneObject& root, std::string_view path, std::string_view text);
/// Shows or hides the object at `path`.
void SetActive(const SceneObject& root, std::string_view path, bool active);
/// Tints the graphic (an Image or a Text) at `path`.
void SetColor(const SceneObject& root, std::string_view path, Color color);

/// Makes `made` hold `count` shown copies of `row` (an inactive part of the screen) beside
/// it, the copy i placed i × `step` canvas units from where `row` stands; copies made
/// before are reused and extra ones hidden. Returns how many are shown.
std::size_t Repeat(const SceneObject& row, std::size_t count, Vector2 step,
                   std::vector<Ref<SceneObject>>& made);

} // namespace engine::view_parts
