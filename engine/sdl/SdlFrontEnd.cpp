#include "engine/sdl/SdlFrontEnd.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/app/App.h"
#include "engine/input/InputSystem.h"
#include "engine/net/NetlinkMonitor.h"
#include "engine/sdl/SdlKeys.h"

namespace engine {

namespace {
SDL_Window* win(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* ren(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* tex(void* p) { return static_cast<SDL_Texture*>(p); }

// SDL opens Xlib's input method at start, which reads the locale's whole table of compose
// sequences: a tenth of the game's start-up, for text input the game never takes. The video
// subsystem starts with an empty table; the setting is put back at once, so nothing the game
// launches later (a browser) inherits it.
int initVideo() {
    const char* old = std::getenv("XCOMPOSEFILE");
    const std::string saved = old ? old : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (old)
        setenv("XCOMPOSEFILE", saved.c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
    return result;
}

// The window surface takes Cairo's pixels as they are when it is 32-bit xRGB or ARGB.
bool takesCairoPixels(const SDL_Surface* s) {
    return s && s->pixels &&
           (s->format->format == SDL_PIXELFORMAT_RGB888 ||
            s->format->format == SDL_PIXELFORMAT_ARGB8888);
}
}  // namespace

SdlFrontEnd::SdlFrontEnd(App& app) : app_(app) {}

// Goes in reverse order of creation: the texture belongs to the renderer, and the renderer draws
// to the window. Null checks cover an open that stopped half way.
SdlFrontEnd::~SdlFrontEnd() {
    if (texture_) SDL_DestroyTexture(tex(texture_));
    if (renderer_) SDL_DestroyRenderer(ren(renderer_));
    if (window_) SDL_DestroyWindow(win(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::optional<std::pair<int32_t, int32_t>> SdlFrontEnd::fullScreenSize() {
    if (initVideo() != 0) {
        std::cerr << "vellamunt: no display: " << SDL_GetError() << "\n";
        return std::nullopt;
    }
    SDL_DisplayMode mode{};
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (!known) std::cerr << "vellamunt: no display size: " << SDL_GetError() << "\n";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!known) return std::nullopt;
    return std::make_pair(int32_t(mode.w), int32_t(mode.h));
}

bool SdlFrontEnd::open(bool fullscreen) {
    if (initVideo() != 0) {
        std::cerr << "vellamunt: no display: " << SDL_GetError() << "\n";
        return false;
    }
    // We draw every pixel ourselves: the window's surface is plain memory, not a GL texture
    // (GL on a software rasteriser costs far more than the frame), and a renderer, if one is
    // needed, only copies the frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const Stage& stage = app_.stage();
    window_ = SDL_CreateWindow("Vellamunt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               stage.screenWidth(), stage.screenHeight(), flags);
    if (!window_) {
        std::cerr << "vellamunt: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    resized();
    if (renderer_ || frameW_ > 0) return true;
    std::cerr << "vellamunt: cannot draw in the window: " << SDL_GetError() << "\n";
    return false;
}

bool SdlFrontEnd::openRenderer() {
    renderer_ = SDL_CreateRenderer(win(window_), -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(win(window_), -1, 0);
    return renderer_ != nullptr;
}

void SdlFrontEnd::resized() {
    int w = 0, h = 0;
    if (!renderer_) {
        // A resize makes the window surface anew: ask for it each time.
        SDL_Surface* surface = SDL_GetWindowSurface(win(window_));
        if (takesCairoPixels(surface)) {
            w = surface->w;
            h = surface->h;
        } else if (!openRenderer()) {
            frameW_ = frameH_ = 0;
            return;
        }
    }
    if (renderer_) {
        SDL_GetRendererOutputSize(ren(renderer_), &w, &h);
        resizeTexture(w, h);
    }
    frameW_ = w;
    frameH_ = h;
    app_.stage().setScreenSize(w, h);
}

void SdlFrontEnd::resizeTexture(int w, int h) {
    if (texture_ && w == frameW_ && h == frameH_) return;
    if (texture_) SDL_DestroyTexture(tex(texture_));
    texture_ = SDL_CreateTexture(ren(renderer_), SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, w, h);
}

int SdlFrontEnd::run(bool fullscreen) {
    if (!open(fullscreen)) return 1;
    // A feed that failed while the network was down is fetched again when it comes back.
    app_.setNetworkMonitor(NetlinkMonitor::open());
    Uint64 next = SDL_GetTicks64();
    while (!quit_ && !Services::get().exitRequested) {
        if (Services::get().keepAwake) SDL_DisableScreenSaver();
        double rate = app_.stage().frameRate;
        SDL_Event e;
        if (rate <= 0) {
            // Frame rate 0: no frames until something happens.
            if (SDL_WaitEvent(&e)) handle(&e);
            next = SDL_GetTicks64();
        }
        while (SDL_PollEvent(&e)) handle(&e);
        // The game asked to show a new state at once (a pause, a lost focus), whatever the rate.
        if (Services::get().redrawRequested) present(true);
        if (app_.stage().frameRate <= 0) continue;
        Uint64 now = SDL_GetTicks64();
        if (now < next) {
            SDL_Delay(Uint32(next - now));
            continue;
        }
        next += Uint64(1000.0 / app_.stage().frameRate);
        if (next + 250 < now) next = now;  // after a stall, do not race to catch up
        app_.tick();
        present(false);
        if (frameHook_) frameHook_();
    }
    return Services::get().exitCode;
}

void SdlFrontEnd::present(bool force) {
    if (frameW_ <= 0 || frameH_ <= 0 || (!force && !app_.frameChanged(frameW_, frameH_))) return;
    if (!renderer_) {
        SDL_Surface* surface = SDL_GetWindowSurface(win(window_));
        if (!takesCairoPixels(surface) || surface->w != frameW_ || surface->h != frameH_) return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        app_.render(static_cast<uint32_t*>(surface->pixels), frameW_, frameH_, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(win(window_));
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex(texture_), nullptr, &pixels, &pitch) != 0) return;
    app_.render(static_cast<uint32_t*>(pixels), frameW_, frameH_, pitch);
    SDL_UnlockTexture(tex(texture_));
    SDL_RenderCopy(ren(renderer_), tex(texture_), nullptr, nullptr);
    SDL_RenderPresent(ren(renderer_));
}

void SdlFrontEnd::handle(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    Stage& stage = app_.stage();
    InputSystem& input = app_.input();
    auto toPixels = [&](int x, int y) {
        // Window coordinates to renderer pixels (they differ on high-DPI screens).
        int ww = 1, wh = 1;
        SDL_GetWindowSize(win(window_), &ww, &wh);
        return Point{double(x) * frameW_ / ww, double(y) * frameH_ / wh};
    };
    // A press on a letterbox bar touches nothing: what lies there is not shown.
    auto inView = [&](Point pixels) { return stage.view().shown.contains(pixels.x, pixels.y); };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            // A minimised window is out of the player's sight: it counts as focus lost.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                app_.activate(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app_.activate(true);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                resized();
                present(true);
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) present(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Point pixels = toPixels(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN && !inView(pixels)) break;
            app_.run([&] {
                Point p = stage.screenToStage(pixels);
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    input.pointerDown(0, p, true);
                else
                    input.pointerUp(0, p, true);
            });
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            app_.run([&] {
                input.pointerMove(0, stage.screenToStage(toPixels(e.motion.x, e.motion.y)), true);
            });
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Point pixels{double(e.tfinger.x) * frameW_, double(e.tfinger.y) * frameH_};
            if (e.type == SDL_FINGERDOWN && !inView(pixels)) break;
            Point p = stage.screenToStage(pixels);
            int64_t id = int64_t(e.tfinger.fingerId);
            app_.run([&] {
                if (e.type == SDL_FINGERDOWN) input.pointerDown(id, p, false);
                if (e.type == SDL_FINGERMOTION) input.pointerMove(id, p, false);
                if (e.type == SDL_FINGERUP) input.pointerUp(id, p, false);
            });
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            auto code = keyCodeFromSdl(e.key.keysym.sym);
            if (!code) break;
            app_.run([&] {
                if (e.type == SDL_KEYDOWN)
                    input.keyDown(*code);
                else
                    input.keyUp(*code);
            });
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
