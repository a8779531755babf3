#include "engine/render/blob_shadow.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

void BlobShadow::Describe(TypeBuilder& b) {
    b.Field<&BlobShadow::size>("size");
    b.Field<&BlobShadow::opacity>("opacity");
    b.Field<&BlobShadow::projection>("projection");
    b.Field<&BlobShadow::groundHeight>("groundHeight");
    b.Field<&BlobShadow::maxDistance>("maxDistance");
    b.Field<&BlobShadow::groundLayers>("groundLayers");
}

void BlobShadow::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Track(*this);
}

void BlobShadow::OnDisable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Untrack(*this);
}

} // namespace engine
