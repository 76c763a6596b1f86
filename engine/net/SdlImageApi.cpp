#include "engine/net/SdlImageApi.h"

#include "engine/io/SharedLibrary.h"

namespace engine {

const SdlImageApi* SdlImageApi::get(std::string* why) {
    return SharedLibrary::table<SdlImageApi>(
        "libSDL2_image-2.0.so.0",
        [](SharedLibrary& lib, SdlImageApi& a) {
            if (!lib.find("IMG_Init", a.Init) || !lib.find("IMG_LoadTyped_RW", a.LoadTyped_RW))
                return false;
            // A codec that does not start shows in its pictures' errors.
            a.Init(IMG_INIT_PNG | IMG_INIT_JPG);
            return true;
        },
        "pictures: none decoded", why);
}

}  // namespace engine
