#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace engine {

class App;

// The desktop window: SDL events in, frames out at the stage's frame rate. The game is drawn by
// Cairo straight into the locked streaming texture.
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
    void handle(const void* sdlEvent);
    void present();
    void resizeTexture(int w, int h);

    App& app_;
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    void* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    bool quit_ = false;
    std::function<void()> frameHook_;
};

}  // namespace engine
