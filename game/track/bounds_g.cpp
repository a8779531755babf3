#include "game/track/bounds_g.hpp"

#include <limits>

namespace game {

void BoundsG::Reset() {
    const float big = std::numeric_limits<float>::max();
    min = {big, big, big};
    max = {-big, -big, -big};
}

std::string BoundsG::ToString() const {
    return "min: " + min.ToString() + ", max: " + max.ToString();
}

} // namespace game
