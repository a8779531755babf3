#include "engine/ui/rect_mask.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void RectMask::Describe(TypeBuilder&) {}

void RectMask::OnCreate() {
    if (RectTransform* rt = Object().FindComponent<RectTransform>(); rt && !rt->mask_.Get())
        rt->mask_.Set(this);
}

void RectMask::OnDestroy() {
    if (RectTransform* rt = Object().FindComponent<RectTransform>(); rt && rt->mask_.Get() == this)
        rt->mask_.Set(nullptr);
}

} // namespace engine
