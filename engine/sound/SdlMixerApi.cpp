#include "engine/sound/SdlMixerApi.h"

#include "engine/io/SharedLibrary.h"

namespace engine {
namespace {

constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";

struct Loaded {
    SdlMixerApi api;
    std::string error;  // "" when the table is whole
};

Loaded open() {
    Loaded out;
    SharedLibrary lib(kSoname);
    SdlMixerApi& a = out.api;
    const bool whole =
        lib.loaded() && lib.find("Mix_OpenAudio", a.OpenAudio) &&
        lib.find("Mix_QuerySpec", a.QuerySpec) &&
        lib.find("Mix_AllocateChannels", a.AllocateChannels) &&
        lib.find("Mix_ChannelFinished", a.ChannelFinished) &&
        lib.find("Mix_CloseAudio", a.CloseAudio) && lib.find("Mix_LoadWAV", a.LoadWAV) &&
        lib.find("Mix_QuickLoad_RAW", a.QuickLoad_RAW) && lib.find("Mix_FreeChunk", a.FreeChunk) &&
        lib.find("Mix_PlayChannel", a.PlayChannel) && lib.find("Mix_HaltChannel", a.HaltChannel) &&
        lib.find("Mix_Volume", a.Volume);
    if (!whole) out.error = lib.error();
    return out;
}

}  // namespace

const SdlMixerApi* SdlMixerApi::get(std::string* why) {
    static const Loaded loaded = open();
    if (why != nullptr) *why = loaded.error;
    return loaded.error.empty() ? &loaded.api : nullptr;
}

}  // namespace engine
