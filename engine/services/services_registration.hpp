#pragma once
// Makes the component classes of the platform back ends' screens known to templates.

namespace engine {

class Engine;

/// Registers the screens of engine/services (and the interface's classes they are made
/// of), so templates can name them with or without a back end running. Safe to call again.
void RegisterServiceTypes(Engine& engine);

} // namespace engine
