#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"

namespace engine {

std::unique_ptr<Component> ComponentType::Create() const {
    return std::unique_ptr<Component>(create_ ? create_() : nullptr);
}

Scene& Component::GetScene() const {
    return owner_->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_)
        return;
    enabled_ = enabled;
    if (owner_)
        owner_->GetEngine().SyncComponent(*this);
}

} // namespace engine
