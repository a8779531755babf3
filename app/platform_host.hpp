#pragma once
// What a run shows and hears: the window and its renderer (or the null renderer of a
// headless run), the event pump, input recording and replay, and screenshots, joined to the
// runner's frame as: pump events → (record or replay the frame's input) → the engine's
// frame (input applied, steps, rendering) → screenshots → swap buffers.

#include "engine/core/runner.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_recording.hpp"
#include "engine/platform/event_pump.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_system.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace app {

/// How a run is shown and driven.
struct PlatformOptions {
    /// No window at all: the null renderer, no platform events.
    bool headless = false;
    /// The window on the offscreen video driver (real GL, no display).
    bool offscreen = false;
    /// Paced to the wall clock (always so with a window).
    bool realTime = false;
    /// The window's size in screen units; 0: the platform's default.
    int width = 0;
    int height = 0;
    /// A PNG of the frame `screenshotFrame` goes here (empty: none).
    std::filesystem::path screenshot;
    std::uint64_t screenshotFrame = 0;
    /// F12 screenshots go in this folder.
    std::filesystem::path screenshotFolder;
    /// Record the run's input into this file (empty: no recording).
    std::filesystem::path record;
    /// The scene and seed written into a recording.
    std::string scene;
    std::uint64_t seed = 0;
    /// Play this recording back instead of reading the devices and the clock (null: none).
    std::shared_ptr<const engine::InputRecording> replay;
};

/// Owns the window, the renderer and the pump of one run. Make it after the engine and
/// the input service, and before the first scene loads (the renderer registers the render
/// components that scenes name); it goes before the engine.
class PlatformHost {
public:
    /// Null, with one line in `error`, when the window, the renderer or the recording
    /// file cannot be made.
    static std::unique_ptr<PlatformHost> Create(engine::Engine& engine, engine::Input& input,
                                                const PlatformOptions& options, std::string& error);
    ~PlatformHost();
    PlatformHost(const PlatformHost&) = delete;
    PlatformHost& operator=(const PlatformHost&) = delete;

    engine::Renderer& GetRenderer() { return *renderer_; }
    /// The frame hooks for the runner (pump, record or replay, screenshots, swap).
    engine::FrameHooks Hooks();
    /// Ends the run's recording; false, with one line in `error`, when something the run
    /// was asked to write (the recording, the screenshot) did not get written.
    bool Finish(std::string& error);
    /// Whether frames are drawn (not a headless run).
    bool Draws() const { return window_ != nullptr; }
    /// A picture of the coming frame goes to `file`; ScriptShotWritten says after that
    /// frame whether it did.
    void RequestScreenshot(const std::filesystem::path& file);
    bool ScriptShotWritten(std::string& error) const;

private:
    PlatformHost(engine::Engine& engine, engine::Input& input, const PlatformOptions& options);
    void AfterFrame();
    void SaveNumberedScreenshot();

    engine::Engine& engine_;
    engine::Input& input_;
    PlatformOptions options_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::UiSystem> ui_;
    std::unique_ptr<engine::EventSystem> events_;
    std::unique_ptr<engine::EventPump> pump_;
    std::unique_ptr<engine::InputRecorder> recorder_;
    std::uint64_t frames_ = 0;
    int shotCounter_ = 0;
    bool screenshotWritten_ = false;
    double lastWall_ = -1;
    std::filesystem::path requestedShot_;
    bool requestedShotWritten_ = false;
};

/// Reads a recording for --replay; null, with one line in `error`, when it is damaged.
std::shared_ptr<const engine::InputRecording> LoadReplay(const std::filesystem::path& file,
                                                         std::string& error);

} // namespace app
