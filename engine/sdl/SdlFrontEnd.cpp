#include "engine/sdl/SdlFrontEnd.h"

#include <SDL.h>

#include <iostream>

#include "engine/app/App.h"
#include "engine/input/InputSystem.h"
#include "engine/net/NetlinkMonitor.h"
#include "engine/sdl/SdlKeys.h"

namespace engine {

namespace {
SDL_Window* win(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* ren(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* tex(void* p) { return static_cast<SDL_Texture*>(p); }
}  // namespace

SdlFrontEnd::SdlFrontEnd(App& app) : app_(app) {}

SdlFrontEnd::~SdlFrontEnd() {
    if (texture_) SDL_DestroyTexture(tex(texture_));
    if (renderer_) SDL_DestroyRenderer(ren(renderer_));
    if (window_) SDL_DestroyWindow(win(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::optional<std::pair<int32_t, int32_t>> SdlFrontEnd::fullScreenSize() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::cerr << "vellamunt: no display: " << SDL_GetError() << "\n";
        return std::nullopt;
    }
    SDL_DisplayMode mode{};
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (!known) std::cerr << "vellamunt: no display size: " << SDL_GetError() << "\n";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!known) return std::nullopt;
    return std::make_pair(int32_t(mode.w), int32_t(mode.h));
}

bool SdlFrontEnd::open(bool fullscreen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "vellamunt: no display: " << SDL_GetError() << "\n";
        return false;
    }
    // We draw every pixel ourselves; the renderer only copies the frame to the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Stage& stage = app_.stage();
    window_ = SDL_CreateWindow("Vellamunt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               stage.screenWidth(), stage.screenHeight(), flags);
    if (!window_) {
        std::cerr << "vellamunt: cannot open a window: " << SDL_GetError() << "\n";
        return false;
    }
    renderer_ = SDL_CreateRenderer(win(window_), -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(win(window_), -1, 0);
    if (!renderer_) {
        std::cerr << "vellamunt: cannot draw in the window: " << SDL_GetError() << "\n";
        return false;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren(renderer_), &w, &h);
    stage.setScreenSize(w, h);
    resizeTexture(w, h);
    return true;
}

void SdlFrontEnd::resizeTexture(int w, int h) {
    if (texture_ && w == textureW_ && h == textureH_) return;
    if (texture_) SDL_DestroyTexture(tex(texture_));
    texture_ = SDL_CreateTexture(ren(renderer_), SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, w, h);
    textureW_ = w;
    textureH_ = h;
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
        if (Services::get().redrawRequested) present();
        if (app_.stage().frameRate <= 0) continue;
        Uint64 now = SDL_GetTicks64();
        if (now < next) {
            SDL_Delay(Uint32(next - now));
            continue;
        }
        next += Uint64(1000.0 / app_.stage().frameRate);
        if (next + 250 < now) next = now;  // after a stall, do not race to catch up
        app_.tick();
        present();
        if (frameHook_) frameHook_();
    }
    return 0;
}

void SdlFrontEnd::present() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex(texture_), nullptr, &pixels, &pitch) != 0) return;
    app_.render(static_cast<uint32_t*>(pixels), textureW_, textureH_, pitch);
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
        return Point{double(x) * textureW_ / ww, double(y) * textureH_ / wh};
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
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(ren(renderer_), &w, &h);
                stage.setScreenSize(w, h);
                resizeTexture(w, h);
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) present();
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
            Point pixels{double(e.tfinger.x) * textureW_, double(e.tfinger.y) * textureH_};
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
