#pragma once
// A GL ES 3 context on SDL's offscreen video driver for rendering tests: no display
// needed. Tests skip when the machine cannot make one.
//
//   GlTestContext gl(320, 240);
//   if (!gl.Ok()) GTEST_SKIP() << gl.Problem();

#include <SDL2/SDL.h>

#include <string>

namespace lanefire::test {

class GlTestContext {
public:
    GlTestContext(int width, int height) {
        if (!VideoUp()) {
            problem_ = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ =
            SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            problem_ = std::string("no offscreen window: ") + SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_)
            problem_ = std::string("no GL ES 3 context: ") + SDL_GetError();
    }
    ~GlTestContext() {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
    }
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool Ok() const { return context_ != nullptr; }
    const std::string& Problem() const { return problem_; }

private:
    // Video and the GL library stay loaded for the whole test run: unloading them would
    // unload the GL driver too, and the leak checker at exit could then no longer name
    // the driver's own caches (which tests/lsan.supp suppresses by library).
    static bool VideoUp() {
        static const bool up = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        }();
        return up;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string problem_;
};

} // namespace lanefire::test
