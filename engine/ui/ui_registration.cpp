#include "engine/ui/ui_registration.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace engine {

void RegisterUiTypes(Engine& engine) {
    // Interface scenes hold cameras (world-space canvases) and sprites too.
    RegisterRenderTypes(engine);
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasScaler>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<RectMask>();
    ComponentRegistry::Register<Graphic>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    // Interaction widgets register below.
    ComponentRegistry::Register<Selectable>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<Toggle>();
    ComponentRegistry::Register<ToggleGroup>();
    ComponentRegistry::Register<Slider>();
    ComponentRegistry::Register<Scrollbar>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<Dropdown>();
    ComponentRegistry::Register<DropdownList>();
}

} // namespace engine
