#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace engine {

class App;

// The desktop window: SDL events in, frames out at the stage's frame rate. The game is drawn by
// Cairo straight into the window's own surface where its pixels are 32-bit xRGB (a frame shown
// costs no copy of ours), else into a locked streaming texture that a renderer shows. A frame
// that would look as the last one shown is neither drawn nor shown.
class SdlFrontEnd {
public:
    explicit SdlFrontEnd(App& app);
    ~SdlFrontEnd();
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    // Runs until the window closes or the game exits; returns the exit code.
    int run(bool fullscreen);

    // Called after every frame is shown; tests drive the window through SDL's event queue here.
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

    // The size in pixels of a full-screen window on the first display; none (with a message)
    // when there is no display.
    static std::optional<std::pair<int32_t, int32_t>> fullScreenSize();

private:
    bool open(bool fullscreen);
    bool openRenderer();
    void handle(const void* sdlEvent);
    // Draws and shows a frame; unless forced, only when it would differ from the last one.
    void present(bool force);
    void resized();
    void resizeTexture(int w, int h);

    App& app_;
    void* window_ = nullptr;
    void* renderer_ = nullptr;  // none: the frames go into the window surface
    void* texture_ = nullptr;
    int frameW_ = 0, frameH_ = 0;
    bool quit_ = false;
    std::function<void()> frameHook_;
};

}  // namespace engine
