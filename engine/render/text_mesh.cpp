#include "engine/render/text_mesh.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

void TextMesh::Describe(TypeBuilder& b) {
    b.Field<&TextMesh::font>("font");
    b.Field<&TextMesh::text>("text");
    b.Field<&TextMesh::characterSize>("characterSize");
    b.Field<&TextMesh::color>("color");
    b.Field<&TextMesh::anchor>("anchor");
    b.Field<&TextMesh::alignment>("alignment");
}

void TextMesh::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Track(*this);
}

void TextMesh::OnDisable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Untrack(*this);
}

} // namespace engine
