#pragma once
// Clipping to a rectangle, for scroll views.

#include "engine/core/component.hpp"

namespace engine {

/// Clips the graphics on its object and below to its RectTransform's rectangle: they are
/// hit by the pointer only inside it, and in screen-space canvases draw only inside it (the
/// axis-aligned screen box around it when rotated; world-space canvases draw unclipped).
/// Masks nest by intersection.
class RectMask final : public Component {
public:
    static void Describe(TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace engine
