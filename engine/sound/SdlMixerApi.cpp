/*
 * Fills a table of SDL2_mixer function pointers from the shared library at run time, so the calls
 * made through it need no link to the library.
 */
#include "engine/sound/SdlMixerApi.h"

#include "engine/io/SharedLibrary.h"

namespace engine {

const SdlMixerApi* SdlMixerApi::get(std::string* why) {
    return SharedLibrary::table<SdlMixerApi>(
        "libSDL2_mixer-2.0.so.0",
        [](SharedLibrary& lib, SdlMixerApi& a) {
            // The chain stops at the first name not found and yields false. A function added to
            // the struct needs its own line here, or its pointer stays null.
            return lib.find("Mix_OpenAudio", a.OpenAudio) &&
                   lib.find("Mix_QuerySpec", a.QuerySpec) &&
                   lib.find("Mix_AllocateChannels", a.AllocateChannels) &&
                   lib.find("Mix_ChannelFinished", a.ChannelFinished) &&
                   lib.find("Mix_CloseAudio", a.CloseAudio) && lib.find("Mix_LoadWAV", a.LoadWAV) &&
                   lib.find("Mix_QuickLoad_RAW", a.QuickLoad_RAW) &&
                   lib.find("Mix_FreeChunk", a.FreeChunk) &&
                   lib.find("Mix_PlayChannel", a.PlayChannel) &&
                   lib.find("Mix_HaltChannel", a.HaltChannel) && lib.find("Mix_Volume", a.Volume);
        },
        nullptr, why);
}

}  // namespace engine
