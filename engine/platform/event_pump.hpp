#pragma once
// Moves the operating system's events into the engine, once before every frame: device
// input and the application's pause and focus changes go into the Input service's queue
// (so they are recorded and replayed with the rest of the frame's input), a closed window
// or a quit from the system asks the engine to quit, F11 toggles full screen, and a
// resized window reaches whoever draws.
//
// Desktop mapping: minimising the window pauses the game (as going to the background does
// on a phone) and restoring it resumes; focus changes are reported as focus events.

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"

#include <functional>
#include <memory>

namespace engine {

class Window;

/// The platform's event pump (SDL2). Opens game controllers and tilt sensors as they
/// appear. Needs a Window (which starts the platform's video and events).
class EventPump {
public:
    /// Starts controller and sensor support (a machine without them plays on).
    EventPump(Engine& engine, Input& input, Window& window);
    /// Closes the controllers and sensors it opened.
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    /// Handles every waiting event. False once the game should end.
    bool Pump();
    /// While off (a replay), device input and pause and focus changes are dropped: the
    /// recording brings its own. Quits, resizes and F11 still work.
    void SetDeviceInput(bool on) { deviceInput_ = on; }
    /// Called with the new drawable size in pixels when the window changes size.
    void SetResizeHandler(std::function<void(int, int)> handler) { onResize_ = std::move(handler); }

private:
    struct Devices;
    Engine& engine_;
    Input& input_;
    Window& window_;
    std::unique_ptr<Devices> devices_;
    std::function<void(int, int)> onResize_;
    bool deviceInput_ = true;
};

} // namespace engine
