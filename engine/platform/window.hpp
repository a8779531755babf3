#pragma once
// The game's window and its GL context, and the other things the operating system
// provides: opening web addresses. The back end (SDL2) stays in sdl_window.cpp.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// How to make the window.
struct WindowSettings {
    std::string title = "Lanefire";
    /// Size in screen units (the drawable size may be larger on high-density screens).
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Wait for the display's refresh at each swap.
    bool vsync = true;
    /// No display: render into an off-screen surface (SDL's "offscreen" video driver),
    /// with the same GL path as on screen. How screenshots are made on machines without one.
    bool offscreen = false;
    /// Draw off screen when there is no display, instead of refusing: for runs that only
    /// write a screenshot, which need nobody to watch.
    bool offscreenWithoutDisplay = false;
};

/// Which GL the context speaks. The renderer uses only what GL ES 3.0 has, which GL 3.3
/// core also has.
enum class GlApi { Es3, Core33 };

/// A resizable window with a current GL context (GL ES 3.0, else GL 3.3 core). The first
/// one starts the platform's video and GL driver, which then stay up until the process
/// ends. One at a time.
class Window {
public:
    /// Null, with one line in `error`, when there is no display or no GL context can be
    /// made. Without a display the line suggests --headless.
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
    /// Destroys the context and the window and lets the screen saver back.
    virtual ~Window() = default;

    /// Drawable size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// Shows the frame just drawn.
    virtual void SwapBuffers() = 0;
    /// Full screen at the desktop's resolution (no mode switch), or back to the window.
    virtual void SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    /// Waits for the display's refresh at each swap (when the display allows it).
    virtual void SetVsync(bool on) = 0;
    /// Which GL the context speaks.
    virtual GlApi Api() const = 0;
    /// The GL version text of the context ("OpenGL ES 3.2 Mesa ...").
    virtual std::string GlVersion() const = 0;
    /// The address of a GL function of the current context, or null.
    virtual void* GlProcAddress(const char* name) const = 0;
    /// The video driver in use ("x11", "wayland", "offscreen").
    virtual std::string VideoDriver() const = 0;
};

/// Whether `address` may be opened: only http:// and https:// addresses with a host and
/// no spaces or control characters. On refusal `why` says what is wrong.
bool IsOpenableUrl(std::string_view address, std::string* why = nullptr);

/// Opens a web address in the user's browser (http and https only; anything else is
/// refused with one error line). False when refused or when the system could not open it.
bool OpenUrl(std::string_view address);

/// Replaces what OpenUrl calls once an address is accepted (tests; null restores the
/// system's). The function returns whether the address was opened.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

} // namespace engine
