#include "engine/ui/dropdown.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

#include <string>

namespace engine {

namespace {

// The path from `ancestor` down to `object` ("" when they are the same); false when
// `object` is not below `ancestor`.
bool RelativePath(const SceneObject& ancestor, const SceneObject& object, std::string& path) {
    path.clear();
    for (const SceneObject* o = &object; o; o = o->GetTransform().Parent()) {
        if (o == &ancestor)
            return true;
        path = path.empty() ? o->Name() : o->Name() + "/" + path;
    }
    return false;
}

SceneObject* FindRelative(SceneObject& root, const std::string& path) {
    return path.empty() ? &root : root.GetTransform().Find(path);
}

} // namespace

void DropdownOption::Describe(TypeBuilder& b) {
    b.Field<&DropdownOption::text>("text");
}

void Dropdown::Describe(TypeBuilder& b) {
    Selectable::Describe(b);
    b.Field<&Dropdown::listTemplate>("template")
        .Field<&Dropdown::captionText>("captionText")
        .Field<&Dropdown::itemText>("itemText")
        .Field<&Dropdown::options>("options")
        .Field<&Dropdown::value>("value")
        .Field<&Dropdown::onValueChanged>("onValueChanged");
}

void Dropdown::Set(int index, bool notify) {
    const int last = static_cast<int>(options.size()) - 1;
    index = last < 0 ? 0 : (index < 0 ? 0 : (index > last ? last : index));
    const bool changed = index != value;
    value = index;
    RefreshShownValue();
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void Dropdown::AddOption(std::string_view text) {
    options.push_back(DropdownOption{std::string(text)});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* caption = captionText.Get();
    if (!caption)
        return;
    if (value >= 0 && value < static_cast<int>(options.size()))
        caption->SetText(options[static_cast<std::size_t>(value)].text);
    else
        caption->SetText("");
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable())
        return;
    RectTransform* templ = listTemplate.Get();
    auto* self = Object().FindComponent<RectTransform>();
    Canvas* canvas = self ? self->GetCanvas() : nullptr;
    if (!templ || !canvas) {
        log::Error("Dropdown {}: {}", Object().Path(),
                   !templ ? "no list template set" : "not inside a canvas");
        return;
    }
    SceneObject& root = canvas->RootCanvas()->Object();
    auto* rootRect = root.FindComponent<RectTransform>();
    SceneObject& templateObject = templ->Object();
    Engine& engine = GetEngine();

    // Where the template would appear, found before anything moves.
    const Vector2 pivotOnScreen = templ->LocalToScreen({0.0f, 0.0f});
    const Vector2 size = templ->Size();

    // The blocker first, then the list: the later sibling is drawn and hit on top.
    SceneObject& blocker = engine.CreateObject("Dropdown Blocker", &root);
    auto& blockerRect = blocker.AddComponent<RectTransform>();
    blockerRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    blockerRect.SetSizeDelta({0.0f, 0.0f});
    blocker.AddComponent<Image>().SetColor(Color::Clear());
    auto& blocking = blocker.AddComponent<DropdownList>();
    blocking.owner = Ref<Dropdown>(this);
    blocking.blocker = true;
    blocker_ = Ref<SceneObject>(&blocker);

    // Find the item and its label in the template before copying it.
    std::string itemPath;
    std::string labelPath;
    bool haveLabel = false;
    auto* itemToggle = templateObject.FindComponentBelow<Toggle>(true);
    if (itemToggle) {
        RelativePath(templateObject, itemToggle->Object(), itemPath);
        if (Text* label = itemText.Get())
            haveLabel = RelativePath(itemToggle->Object(), label->Object(), labelPath);
    }

    SceneObject& list = engine.Copy(templateObject, &root);
    list.SetName("Dropdown List");
    list.SetActive(true);
    list.AddComponent<DropdownList>().owner = Ref<Dropdown>(this);
    list_ = Ref<SceneObject>(&list);
    if (auto* listRect = list.FindComponent<RectTransform>()) {
        listRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        listRect->SetSize(size);
        Vector2 local;
        if (rootRect && rootRect->ScreenPointToLocal(pivotOnScreen, local))
            listRect->SetAnchoredPosition(local - rootRect->GetRect().Center());
    }

    items_.clear();
    SceneObject* item = itemToggle ? FindRelative(list, itemPath) : nullptr;
    if (!item) {
        log::Error("Dropdown {}: its template holds no Toggle item", Object().Path());
        return;
    }
    item->SetActive(false);
    SceneObject* contentObject = item->GetTransform().Parent();
    auto* itemRect = item->FindComponent<RectTransform>();
    const Vector2 itemPosition = itemRect ? itemRect->anchoredPosition : Vector2{};
    const float itemHeight = itemRect ? itemRect->Size().y : 0.0f;
    for (std::size_t i = 0; i < options.size(); ++i) {
        SceneObject& copy = engine.Copy(*item, contentObject);
        copy.SetName("Item " + std::to_string(i) + ": " + options[i].text);
        copy.SetActive(true);
        if (auto* r = copy.FindComponent<RectTransform>())
            r->SetAnchoredPosition(itemPosition -
                                   Vector2{0.0f, itemHeight * static_cast<float>(i)});
        if (haveLabel)
            if (SceneObject* labelObject = FindRelative(copy, labelPath))
                if (auto* label = labelObject->FindComponent<Text>())
                    label->SetText(options[i].text);
        auto* toggle = copy.FindComponent<Toggle>();
        toggle->SetGroup(nullptr);
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value);
        const int index = static_cast<int>(i);
        toggle->onValueChanged.AddListener([this, index](bool) { Choose(index); });
        items_.push_back(Ref<Toggle>(toggle));
    }
    if (contentObject)
        if (auto* contentRect = contentObject->FindComponent<RectTransform>())
            contentRect->SetSize(
                {contentRect->Size().x, itemHeight * static_cast<float>(options.size())});
    if (value >= 0 && value < static_cast<int>(items_.size()))
        if (auto* events = engine.GetService<EventSystem>())
            events->SetSelected(&items_[static_cast<std::size_t>(value)]->Object());
}

void Dropdown::Hide() {
    Engine& engine = GetEngine();
    const bool hadList = IsExpanded();
    SceneObject* selected = nullptr;
    if (auto* events = engine.GetService<EventSystem>())
        selected = events->Selected();
    const bool selectionInList =
        selected && list_.Get() && selected->GetTransform().IsChildOf(*list_.Get());
    if (SceneObject* list = list_.Get())
        engine.Destroy(*list);
    if (SceneObject* blocker = blocker_.Get())
        engine.Destroy(*blocker);
    list_ = nullptr;
    blocker_ = nullptr;
    items_.clear();
    if (hadList && (selectionInList || !selected) && IsInteractable())
        Select();
}

void Dropdown::Choose(int index) {
    if (!IsExpanded())
        return;
    SetValue(index);
    if (!IsDestroyed())
        Hide();
}

std::uint32_t Dropdown::HandledPointerEvents() const {
    return Selectable::HandledPointerEvents() | kPointerClick;
}

std::uint32_t Dropdown::HandledSelectEvents() const {
    return Selectable::HandledSelectEvents() | kSubmit | kCancel;
}

void Dropdown::OnPointerClick(PointerInfo&) {
    Show();
}

void Dropdown::OnSubmit() {
    Show();
}

void Dropdown::OnCancel() {
    Hide();
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    if (RectTransform* templ = listTemplate.Get())
        templ->Object().SetActive(false);
    Set(value, false);
}

void Dropdown::OnDisable() {
    // Destroyed at the end of the frame: this may run while its whole scene is torn down.
    if (SceneObject* list = list_.Get())
        GetEngine().Destroy(*list, 0.0f);
    if (SceneObject* blocker = blocker_.Get())
        GetEngine().Destroy(*blocker, 0.0f);
    list_ = nullptr;
    blocker_ = nullptr;
    items_.clear();
    Selectable::OnDisable();
}

void DropdownList::OnPointerClick(PointerInfo& data) {
    // Only a press on the blocker itself closes; the list's own background does not.
    if (!blocker || data.rawPressed.Get() != &Object())
        return;
    if (Dropdown* d = owner.Get())
        d->Hide();
}

void DropdownList::OnCancel() {
    if (Dropdown* d = owner.Get())
        d->Hide();
}

} // namespace engine
