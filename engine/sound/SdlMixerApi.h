#pragma once
#include <SDL_mixer.h>

#include <string>

namespace engine {

// The functions of SDL2_mixer the audio device calls, found in the library when the device
// opens rather than bound at launch: SDL2_mixer and the codecs and synthesisers under it
// (FluidSynth, libinstpatch, libmodplug, FLAC, Opus, mpg123, JACK...) are near half of what the
// dynamic loader binds, and the first frame plays no sound. Each is the Mix_ function of its
// name; only the header is used.
struct SdlMixerApi {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_ChannelFinished) ChannelFinished = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;

    // The table, SDL2_mixer opened at the first call (from any thread, once); nullptr when the
    // library or a function is missing, and then `why` (when given) says what.
    static const SdlMixerApi* get(std::string* why = nullptr);
};

}  // namespace engine
