#pragma once
#include <SDL_image.h>

#include <string>

namespace engine {

// The functions of SDL2_image the picture decoder calls, found in the library at the first
// picture rather than bound at launch: SDL2_image and its codecs (TIFF, WebP, AVIF, JPEG XL and
// the libraries under them) are a share of what the dynamic loader binds, and the title shows
// no picture from outside. Each is the IMG_ function of its name; only the header is used.
struct SdlImageApi {
    decltype(&IMG_Init) Init = nullptr;
    decltype(&IMG_LoadTyped_RW) LoadTyped_RW = nullptr;

    // The table, SDL2_image opened and its PNG and JPEG codecs started at the first call (from
    // any thread, once); nullptr when the library or a function is missing, which is said once
    // on stderr. `why`, when given, receives the reason then.
    static const SdlImageApi* get(std::string* why = nullptr);
};

}  // namespace engine
