#pragma once
// Makes the interface's component classes known to scene files.

namespace engine {

class Engine;

/// Registers every engine/ui component class, so scenes can name them with or without a
/// UiSystem. Safe to call again.
void RegisterUiTypes(Engine& engine);

} // namespace engine
