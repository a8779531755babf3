// The SDL2 back end of the window and the web-address opener.

#include "engine/core/log.hpp"
#include "engine/platform/window.hpp"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* window, SDL_GLContext context, GlApi api, bool fullscreen)
        : window_(window)
        , context_(context)
        , api_(api)
        , fullscreen_(fullscreen) {}
    ~SdlWindow() override {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_EnableScreenSaver();
        // The platform's video stays up (see Create).
    }

    int Width() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return w;
    }
    int Height() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return h;
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
    void SetFullscreen(bool on) override {
        if (on == fullscreen_)
            return;
        // Desktop full screen keeps the display's mode: no mode switch, quick to toggle.
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            log::Error("window: cannot {} full screen: {}", on ? "enter" : "leave", SDL_GetError());
            return;
        }
        fullscreen_ = on;
    }
    bool IsFullscreen() const override { return fullscreen_; }
    void SetVsync(bool on) override {
        if (SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 || vsyncNoted_)
            return;
        // Not a fault (a virtual display has no refresh to wait for; the runner paces
        // frames to the target rate): one short line, once per window.
        vsyncNoted_ = true;
        log::Info(on ? "window: no vsync on this display" : "window: vsync stays on");
    }
    GlApi Api() const override { return api_; }
    std::string GlVersion() const override {
        using GetString = const unsigned char* (*)(unsigned int);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned int kGlVersion = 0x1F02;
        const unsigned char* text = get ? get(kGlVersion) : nullptr;
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    void* GlProcAddress(const char* name) const override { return SDL_GL_GetProcAddress(name); }
    std::string VideoDriver() const override {
        const char* name = SDL_GetCurrentVideoDriver();
        return name ? name : "";
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    GlApi api_;
    bool fullscreen_;
    bool vsyncNoted_ = false;
};

void SetContextAttributes(GlApi api) {
    SDL_GL_ResetAttributes();
    if (api == GlApi::Es3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

std::function<bool(const std::string&)>& UrlOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

} // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& asked, std::string& error) {
    WindowSettings settings = asked;
    const auto noDisplay = [](const char* why) {
        return std::string("no display to open a window on (") + why +
               "); run with --headless to play without a window, or --offscreen to draw off "
               "screen";
    };
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a display server, probing for one makes the system libraries print their own
    // complaints; say it once, plainly. A console driver can still be asked for by name.
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!settings.offscreen && !set("SDL_VIDEODRIVER") && !set("DISPLAY") &&
        !set("WAYLAND_DISPLAY")) {
        if (!settings.offscreenWithoutDisplay) {
            error = noDisplay("no DISPLAY or WAYLAND_DISPLAY");
            return nullptr;
        }
        settings.offscreen = true;
    }
#endif
    if (settings.offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = noDisplay(SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // With no display SDL falls back to drawing off screen by itself; a player who did not
    // ask for that would get an invisible game. Asking is --offscreen or SDL_VIDEODRIVER.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* driverAsked = SDL_getenv("SDL_VIDEODRIVER");
    if (!settings.offscreen && !settings.offscreenWithoutDisplay &&
        !(driverAsked && *driverAsked) && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        error = noDisplay("no display server answered");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return nullptr;
    }
    const int width = settings.width > 0 ? settings.width : 1280;
    const int height = settings.height > 0 ? settings.height : 720;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string why;
    // Context attributes must be set before the window is made, so each try makes its own.
    for (GlApi api : {GlApi::Es3, GlApi::Core33}) {
        SetContextAttributes(api);
        SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!window) {
            why = SDL_GetError();
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            why = SDL_GetError();
            SDL_DestroyWindow(window);
            continue;
        }
        if (api == GlApi::Core33)
            log::Info("window: no GL ES 3.0 context; using GL 3.3 core");
        // Once started, video and the GL driver (loaded now, for the API that worked) stay
        // up for the rest of the process: a new window needs no reload of the driver, and
        // its caches stay visible to the leak checker at exit (an unloaded driver's memory
        // looks leaked from nowhere).
        static const bool kept = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)kept;
        auto made = std::make_unique<SdlWindow>(window, context, api, settings.fullscreen);
        made->SetVsync(settings.vsync);
        // A racing game is watched, not typed at: keep the screen awake while it runs.
        SDL_DisableScreenSaver();
        return made;
    }
    error = "cannot make a window with a GL ES 3.0 or GL 3.3 core context (" + why + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return nullptr;
}

bool IsOpenableUrl(std::string_view address, std::string* why) {
    const auto refuse = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Schemes are case-blind: "HTTPS://" is as good as "https://".
    const auto hasScheme = [address](std::string_view scheme) {
        if (address.size() < scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
                return false;
        return true;
    };
    std::string_view rest;
    if (hasScheme("https://"))
        rest = address.substr(8);
    else if (hasScheme("http://"))
        rest = address.substr(7);
    else
        return refuse("only http:// and https:// addresses are opened");
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return refuse("the address holds a space or a control character");
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.front() == ':' || host.front() == '@')
        return refuse("the address has no host");
    return true;
}

bool OpenUrl(std::string_view address) {
    std::string why;
    if (!IsOpenableUrl(address, &why)) {
        // The address may hold anything; one log line must stay one line.
        std::string shown(address.substr(0, 200));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        log::Error("open address: refused \"{}\": {}", shown, why);
        return false;
    }
    const std::string text(address);
    if (UrlOpener()) {
        if (UrlOpener()(text))
            return true;
        log::Error("open address: cannot open \"{}\"", text);
        return false;
    }
    if (SDL_OpenURL(text.c_str()) != 0) {
        log::Error("open address: cannot open \"{}\": {}", text, SDL_GetError());
        return false;
    }
    return true;
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
    UrlOpener() = std::move(opener);
}

} // namespace engine
