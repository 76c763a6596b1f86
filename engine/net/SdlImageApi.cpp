#include "engine/net/SdlImageApi.h"

#include <iostream>

#include "engine/net/SharedLibrary.h"

namespace engine {
namespace {

constexpr const char* kSoname = "libSDL2_image-2.0.so.0";

struct Loaded {
    SdlImageApi api;
    std::string error;  // "" when the table is whole
};

Loaded open() {
    Loaded out;
    SharedLibrary lib(kSoname);
    SdlImageApi& a = out.api;
    if (!(lib.loaded() && lib.find("IMG_Init", a.Init) &&
          lib.find("IMG_LoadTyped_RW", a.LoadTyped_RW))) {
        out.error = lib.error();
    } else {
        // A codec that does not start shows in its pictures' errors, as before.
        a.Init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
    return out;
}

}  // namespace

const SdlImageApi* SdlImageApi::get(std::string* why) {
    static const Loaded loaded = [] {
        Loaded l = open();
        if (!l.error.empty()) std::cerr << "pictures: none decoded: " << l.error << "\n";
        return l;
    }();
    if (why != nullptr) *why = loaded.error;
    return loaded.error.empty() ? &loaded.api : nullptr;
}

}  // namespace engine
