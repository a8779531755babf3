#pragma once
// Draw order of a see-through object: glows, signs and haze drawn over what is behind.

#include "engine/core/behaviour.hpp"

namespace game {

/// On start and whenever enabled, gives its object's renderer (a sprite, else a mesh) the
/// draw order `sortingOrder`: among see-through objects higher orders draw later, on top.
class ChangeSortingOrder : public engine::Behaviour {
public:
    int sortingOrder = 8;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void Apply();
};

} // namespace game
