#pragma once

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
};

}  // namespace engine
