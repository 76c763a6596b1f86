#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Services.h"
#include "engine/app/Settings.h"
#include "engine/display/Stage.h"

namespace engine {

class Library;
class Http;
class UrlOpener;
class SoundSystem;
class AdNetwork;
class InputSystem;
class Renderer;
class NetworkMonitor;

// The platform the game runs on: it owns the stage and every service, and runs the frames.
// One thread does everything; each frame: input and lifecycle events (queued by the front end),
// network completions, timers, tweens, the playheads, enter-frame, sound, then drawing.
class App {
public:
    struct Options {
        bool headless = false;
        int32_t screenWidth = 1280;
        int32_t screenHeight = 720;
        std::string assetDir;
        std::string soundDir;
        std::string storeDir;  // empty: the user data folder
        std::string adsMode;   // "demo" for the demo ad library; anything else: unsupported
        std::string fontPath;
        std::string fontBoldPath;
    };

    App(const Options& options, Settings settings);
    ~App();

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    Settings& settings() { return settings_; }
    Library& library() { return *library_; }
    Http& http() { return *http_; }
    UrlOpener& urls() { return *urls_; }
    SoundSystem& sound() { return *sound_; }
    AdNetwork& ads() { return *ads_; }
    InputSystem& input() { return *input_; }
    Renderer& renderer() { return *renderer_; }
    bool headless() const { return options_.headless; }
    const Options& options() const { return options_; }

    // Runs a piece of work from outside the frame (an input event, a lifecycle change) and then
    // the frame scripts it made due.
    void run(const std::function<void()>& work);

    // One frame. Headless runs move the virtual clock to frame n at floor(n * 1000 / 30).
    void tick();
    int64_t frame() const { return frame_; }

    // A real click (press and release) at a stage point: whatever lies on top there takes it.
    void click(Point stagePoint);
    // A click at the centre of an object's bounds on the stage; false if it shows nothing.
    bool clickCentreOf(const DisplayObject& obj);

    // Lifecycle, sent to the stage and to each of its children. Inactive, the app takes no new
    // input (InputSystem::setActive).
    void activate(bool active);
    void networkChanged();
    // Where the network's changes come from: each frame asks it first. None by default, as in
    // a headless run, where only the script changes the network.
    void setNetworkMonitor(std::unique_ptr<NetworkMonitor> monitor);

    // Draws the frame into a premultiplied ARGB32 buffer of the screen's size.
    void render(uint32_t* pixels, int32_t width, int32_t height, int32_t strideBytes);
    // Whether drawing a frame of this size now would show anything other than the last frame
    // drawn: a screen where nothing moves need not be drawn or shown again.
    bool frameChanged(int32_t width, int32_t height) const;
    // False when the file cannot be written, with the reason in `why`.
    bool screenshot(const std::string& path, std::string& why);

private:
    void broadcast(const std::string& type);
    uint64_t frameSignature(int32_t width, int32_t height) const;

    Options options_;
    Settings settings_;
    std::shared_ptr<Stage> stage_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<UrlOpener> urls_;
    std::unique_ptr<SoundSystem> sound_;
    std::unique_ptr<AdNetwork> ads_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<NetworkMonitor> networkMonitor_;
    int64_t frame_ = 0;
    bool drawn_ = false;
    uint64_t drawnSignature_ = 0;
};

}  // namespace engine
