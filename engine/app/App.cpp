/*
 * Builds the platform's services, publishes them through the shared Services table, then drives
 * frames over them. Each frame phase and each outside event goes through run, which ends by
 * draining the clip scripts, so the scripts of one phase are done before the next begins. Headless
 * mode swaps the real clock, polled transfers, launched links and the audio device for virtual,
 * waited-for, recorded and silent ones. Drawing stores a signature of what was shown, which later
 * tells whether another draw is needed.
 */
#include "engine/app/App.h"

#include <iostream>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/display/EnterFrame.h"
#include "engine/display/MovieClip.h"
#include "engine/input/InputSystem.h"
#include "engine/library/Library.h"
#include "engine/net/Http.h"
#include "engine/net/NetworkMonitor.h"
#include "engine/net/UrlOpener.h"
#include "engine/render/ContentSignature.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/sound/DeferredBackend.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/RecordingBackend.h"
#include "engine/sound/SoundSystem.h"
#include "engine/store/Store.h"
#include "engine/time/Clock.h"
#include "engine/time/Timer.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace {
std::unique_ptr<SoundBackend> silentBackend() {
    // Time comes through Clock, so a headless run hands the backend virtual time rather than the
    // machine's.
    return std::make_unique<RecordingBackend>([] { return double(Clock::now()); });
}

// The audio device opens with the first sound the game asks for, after its first frame.
std::unique_ptr<SoundBackend> soundBackend(bool headless) {
    if (headless) return silentBackend();
    // The callback runs when the deferred backend calls it; if the mixer cannot be opened, the
    // silent backend takes its place and the game carries on.
    return std::make_unique<DeferredBackend>([]() -> std::unique_ptr<SoundBackend> {
        if (auto mixer = MixerBackend::open()) return mixer;
        std::cerr << "vellamunt: no audio device; playing silently\n";
        return silentBackend();
    });
}
}  // namespace

App::App(const Options& options, Settings settings)
    : options_(options), settings_(std::move(settings)) {
    // The clock's mode and zero are settled before any service is built, so whatever is made below
    // starts from the new time.
    Clock::useVirtual(options_.headless);
    Clock::setVirtualTime(0);
    Clock::resetReal();
    stage_ = std::make_shared<Stage>();
    stage_->setScreenSize(options_.screenWidth, options_.screenHeight);
    // The game lays itself out once, for this size (see Main's geometry); a window resized
    // later shows that layout letterboxed.
    stage_->setLayoutSize(options_.screenWidth, options_.screenHeight);
    library_ = std::make_unique<Library>();
    library_->loadFolder(options_.assetDir + "/library");
    Library::setInstance(library_.get());
    // Headless, network time is virtual like the clock: a frame waits for the transfers under
    // way, so a run's outcome never depends on the machine's speed.
    http_ = std::make_unique<Http>(options_.headless ? Http::Timing::Wait : Http::Timing::Poll);
    urls_ = std::make_unique<UrlOpener>(options_.headless ? UrlOpener::Mode::Record
                                                          : UrlOpener::Mode::Launch);
    sound_ = std::make_unique<SoundSystem>(soundBackend(options_.headless), options_.soundDir);
    ads_ = makeAds(options_.adsMode, stage_);
    input_ = std::make_unique<InputSystem>(*stage_);
    renderer_ = std::make_unique<Renderer>();
    renderer_->setFonts(options_.fontPath, options_.fontBoldPath);

    auto& s = Services::get();
    // A fresh table drops flags such as exitRequested that an earlier App in the process may have
    // left set. The pointers stored next are borrowed: App keeps ownership, so they hold only
    // while it lives.
    s = Services{};
    s.stage = stage_.get();
    s.library = library_.get();
    s.http = http_.get();
    s.urls = urls_.get();
    s.sound = sound_.get();
    s.ads = ads_.get();
    s.input = input_.get();
    s.settings = &settings_;
    s.storeFolder = options_.storeDir.empty() ? defaultStoreFolder("Vellamunt", "Vellamunt")
                                              : options_.storeDir;
    s.fullScreenWidth = options_.screenWidth;
    s.fullScreenHeight = options_.screenHeight;
}

// Tweens and timers stop first, so none acts on a stage being emptied. Scripts are drained while
// the service pointers still work, and only then is the table cleared. Members go after this body
// in reverse order of declaration, so input is destroyed before the stage it was built on.
App::~App() {
    Tween::stopAll();
    Timer::stopAll();
    stage_->removeChildren();
    MovieClip::drainScripts();
    Services::get() = Services{};
    Library::setInstance(nullptr);
}

void App::run(const std::function<void()>& work) {
    work();
    MovieClip::drainScripts();
}

void App::tick() {
    // Multiplying before dividing keeps rounding from building up: frames 1, 2 and 3 fall at 33,
    // 66 and 100 ms. frame_ rises at the end of a tick, so the first one runs at 0.
    if (options_.headless) Clock::setVirtualTime(frame_ * 1000 / 30);
    // Read once, so timers and tweens in a frame work from the same moment.
    int64_t now = Clock::now();
    if (networkMonitor_ && networkMonitor_->changed()) networkChanged();
    run([&] { http_->poll(); });
    run([&] { Timer::tickAll(now); });
    run([&] { Tween::stepAll(now); });
    run([] { MovieClip::advanceAll(); });
    run([] { EnterFrame::broadcast(); });
    run([&] { sound_->poll(); });
    ++frame_;
}

void App::click(Point p) {
    run([&] {
        input_->pointerDown(0, p, true);
        input_->pointerUp(0, p, true);
    });
}

bool App::clickCentreOf(const DisplayObject& obj) {
    Rect r = obj.getBounds(nullptr);
    if (!r.valid || !obj.onStage()) return false;
    // Bounds at x 10 with width 100 give a click at x 60.
    click({r.x + r.width / 2, r.y + r.height / 2});
    return true;
}

void App::broadcast(const std::string& type) {
    run([&] {
        Event e(type);
        stage_->dispatchEvent(e);
        // A copy of the list: handlers may add or remove children during the loop, and the shared
        // pointers keep each one alive until its turn.
        auto children = stage_->children();
        for (auto& c : children) {
            Event ce(type);
            c->dispatchEvent(ce);
        }
    });
}

void App::activate(bool active) {
    // A finger lifted while the window had no focus must not leave a pedal held.
    if (!active) run([&] { input_->releaseAll(); });
    input_->setActive(active);
    broadcast(active ? EventType::ACTIVATE : EventType::DEACTIVATE);
}

void App::networkChanged() {
    run([&] {
        Event e(EventType::NETWORK_CHANGE);
        stage_->dispatchEvent(e);
    });
}

void App::setNetworkMonitor(std::unique_ptr<NetworkMonitor> monitor) {
    networkMonitor_ = std::move(monitor);
}

void App::render(uint32_t* pixels, int32_t width, int32_t height, int32_t strideBytes) {
    if (stage_->screenWidth() != width || stage_->screenHeight() != height)
        stage_->setScreenSize(width, height);
    renderer_->render(*stage_, pixels, width, height, strideBytes);
    drawn_ = true;
    // Taken after drawing, so anything the drawing itself altered counts as already shown.
    drawnSignature_ = frameSignature(width, height);
    Services::get().redrawRequested = false;
}

// Width fills the upper 32 bits and height the lower; the casts through uint32_t stop a sign bit
// from spreading into the other half. Multiplying by an odd constant keeps different sizes
// distinct before the content signature is mixed in.
uint64_t App::frameSignature(int32_t width, int32_t height) const {
    return ContentSignature::of(*stage_) ^
           (uint64_t(uint32_t(width)) << 32 | uint32_t(height)) * 0x9E3779B97F4A7C15ULL;
}

bool App::frameChanged(int32_t width, int32_t height) const {
    return !drawn_ || frameSignature(width, height) != drawnSignature_;
}

bool App::screenshot(const std::string& path, std::string& why) {
    int32_t w = stage_->screenWidth(), h = stage_->screenHeight();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // Going through render makes the screenshot count as the last frame drawn. The stride is in
    // bytes: a width of 1280 gives 5120.
    render(pixels.data(), w, h, w * 4);
    return writePng(path, pixels.data(), w, h, w * 4, &why);
}

}  // namespace engine
