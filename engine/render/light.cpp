#include "engine/render/light.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

void Light::Describe(TypeBuilder& b) {
    b.Field<&Light::type>("type");
    b.Field<&Light::color>("color");
    b.Field<&Light::intensity>("intensity");
}

void Light::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Track(*this);
}

void Light::OnDisable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Untrack(*this);
}

} // namespace engine
