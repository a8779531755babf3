#include "app/platform_host.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include <ctime>
#include <system_error>

namespace app {

namespace {

// The wall clock of recorded runs: each frame's real length is measured here and written
// down, and the engine's clock advances by exactly what was written.
engine::SteadyClock g_wall;

} // namespace

PlatformHost::PlatformHost(engine::Engine& engine, engine::Input& input,
                           const PlatformOptions& options)
    : engine_(engine)
    , input_(input)
    , options_(options) {}

PlatformHost::~PlatformHost() {
    std::string error;
    if (recorder_ && !recorder_->Close(error))
        engine::log::Error("lanefire: {}", error);
    // The pump uses the window, and the renderer its GL context: both go first.
    pump_.reset();
    events_.reset();
    ui_.reset();
    renderer_.reset();
    window_.reset();
}

std::unique_ptr<PlatformHost> PlatformHost::Create(engine::Engine& engine, engine::Input& input,
                                                   const PlatformOptions& options,
                                                   std::string& error) {
    std::unique_ptr<PlatformHost> host(new PlatformHost(engine, input, options));
    if (options.headless) {
        host->renderer_ = engine::Renderer::CreateNull(engine);
    } else {
        engine::WindowSettings settings;
        settings.offscreen = options.offscreen;
        if (options.width > 0 && options.height > 0) {
            settings.width = options.width;
            settings.height = options.height;
        }
        settings.offscreenWithoutDisplay = !options.screenshot.empty();
        // Off screen nobody watches: frames go as fast as they are drawn.
        settings.vsync = !options.offscreen;
        host->window_ = engine::Window::Create(settings, error);
        if (!host->window_)
            return nullptr;
        engine::log::Info("lanefire: {}x{} window on \"{}\", {}", host->window_->Width(),
                          host->window_->Height(), host->window_->VideoDriver(),
                          host->window_->GlVersion());
        host->renderer_ = engine::Renderer::Create(
            engine, {.width = host->window_->Width(), .height = host->window_->Height()});
        if (!host->renderer_) {
            error = "the renderer cannot start on this GL context (see the line above)";
            return nullptr;
        }
        host->pump_ = std::make_unique<engine::EventPump>(engine, input, *host->window_);
        host->pump_->SetDeviceInput(options.replay == nullptr);
        engine::Renderer* renderer = host->renderer_.get();
        host->pump_->SetResizeHandler(
            [renderer](int w, int h) { renderer->SetViewportSize(w, h); });
    }
    // The interface draws through the renderer, headless or not.
    host->ui_ = engine::UiSystem::Create(engine);
    host->events_ = std::make_unique<engine::EventSystem>(engine);
    if (!options.record.empty()) {
        host->recorder_ =
            engine::InputRecorder::Open(options.record, options.seed, options.scene, error);
        if (!host->recorder_)
            return nullptr;
    }
    return host;
}

engine::FrameHooks PlatformHost::Hooks() {
    std::function<bool()> pump;
    if (pump_)
        pump = [this] { return pump_->Pump(); };
    engine::FrameHooks hooks;
    if (options_.replay) {
        hooks = engine::ReplayHooks(input_, options_.replay, pump);
    } else if (recorder_) {
        const bool realTime = options_.realTime;
        hooks = engine::RecordingHooks(input_, *recorder_, pump, [this, realTime] {
            const int fps = engine_.GetTime().TargetFrameRate();
            const double target = fps > 0 ? 1.0 / fps : 1.0 / 60.0;
            if (!realTime)
                return target; // a simulated run: one target frame per frame, as always
            const double now = g_wall.Now();
            const double step = lastWall_ < 0 ? target : now - lastWall_;
            lastWall_ = now;
            return step;
        });
    } else {
        hooks.beforeFrame = pump;
    }
    hooks.afterFrame = [this] { AfterFrame(); };
    return hooks;
}

void PlatformHost::AfterFrame() {
    ++frames_;
    // The frame is read back before it is presented: after a swap the back buffer's
    // contents are undefined.
    if (!options_.screenshot.empty() && frames_ == options_.screenshotFrame) {
        screenshotWritten_ = renderer_->SaveScreenshot(options_.screenshot);
        if (screenshotWritten_)
            engine::log::Info("lanefire: screenshot of frame {} in {}", frames_,
                              options_.screenshot.string());
    }
    if (!requestedShot_.empty()) {
        requestedShotWritten_ = renderer_->SaveScreenshot(requestedShot_);
        if (requestedShotWritten_)
            engine::log::Info("lanefire: screenshot in {}", requestedShot_.string());
        requestedShot_.clear();
    }
    if (window_ && input_.GetKeyDown(engine::KeyCode::F12))
        SaveNumberedScreenshot();
    if (window_)
        window_->SwapBuffers();
}

void PlatformHost::RequestScreenshot(const std::filesystem::path& file) {
    requestedShot_ = file;
    requestedShotWritten_ = false;
}

bool PlatformHost::ScriptShotWritten(std::string& error) const {
    if (!requestedShotWritten_)
        error = "the picture could not be written (see the line above)";
    return requestedShotWritten_;
}

void PlatformHost::SaveNumberedScreenshot() {
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshotFolder, ec);
    // A name for the player to find, not game state: the calendar time is fine here.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const auto file = options_.screenshotFolder / ("lanefire-" + std::string(stamp) + "-" +
                                                   std::to_string(++shotCounter_) + ".png");
    if (renderer_->SaveScreenshot(file))
        engine::log::Info("lanefire: screenshot saved in {}", file.string());
}

bool PlatformHost::Finish(std::string& error) {
    if (recorder_) {
        const bool closed = recorder_->Close(error);
        if (closed)
            engine::log::Info("lanefire: recorded {} frames in {}", recorder_->Frames(),
                              options_.record.string());
        recorder_.reset();
        if (!closed)
            return false;
    }
    if (!options_.screenshot.empty() && !screenshotWritten_) {
        error = frames_ < options_.screenshotFrame
                    ? "the run ended after " + std::to_string(frames_) +
                          " frames, before the screenshot's frame " +
                          std::to_string(options_.screenshotFrame)
                    : "the screenshot \"" + options_.screenshot.string() + "\" was not written";
        return false;
    }
    return true;
}

std::shared_ptr<const engine::InputRecording> LoadReplay(const std::filesystem::path& file,
                                                         std::string& error) {
    auto recording = engine::LoadInputRecording(file, error);
    if (!recording)
        return nullptr;
    return std::make_shared<const engine::InputRecording>(std::move(*recording));
}

} // namespace app
