#pragma once
#include <cstdint>
#include <string>

namespace engine {

class Stage;
class Library;
class Http;
class UrlOpener;
class SoundSystem;
class AdNetwork;
class InputSystem;
class Settings;

// What the platform gives the game, set up by the app before the root object is made. The game
// reaches the platform through here, the way a phone app reaches its runtime.
struct Services {
    Stage* stage = nullptr;
    Library* library = nullptr;
    Http* http = nullptr;
    UrlOpener* urls = nullptr;
    SoundSystem* sound = nullptr;
    AdNetwork* ads = nullptr;
    InputSystem* input = nullptr;
    Settings* settings = nullptr;
    std::string storeFolder;
    // The device's full-screen size in pixels.
    int32_t fullScreenWidth = 1280;
    int32_t fullScreenHeight = 720;
    bool keepAwake = false;
    bool exitRequested = false;
    int exitCode = 0;  // what the process ends with once exitRequested
    bool redrawRequested = false;

    static Services& get();
};

}  // namespace engine
