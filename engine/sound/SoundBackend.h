#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Where sound goes: the audio device (MixerBackend) or a recorder that only keeps track of
// what is playing (RecordingBackend), for tests and headless runs. Channels are numbered
// 0 .. kChannels - 1; SoundSystem decides which one a sound plays on.
class SoundBackend {
public:
    static constexpr int32_t kChannels = 32;

    virtual ~SoundBackend() = default;

    // Decodes and keeps a WAV file. Returns its clip number, or -1 with the reason in error.
    virtual int32_t load(const std::string& path, std::string& error) = 0;
    // Milliseconds.
    virtual double length(int32_t clip) const = 0;
    // Plays clip on a free channel from startMs (before the clip's end), then `loops` more
    // times, each again from startMs. Volume is 0..1. False when the device refuses.
    virtual bool start(int32_t channel, int32_t clip, double startMs, int32_t loops,
                       double volume) = 0;
    // Silences a channel; it is not reported by takeFinished.
    virtual void stop(int32_t channel) = 0;
    virtual void setVolume(int32_t channel, double volume) = 0;
    // The channels whose playing ended by itself since the last call, earliest first.
    virtual std::vector<int32_t> takeFinished() = 0;
    // The clock that channel positions follow, in milliseconds.
    virtual double now() const = 0;
};

}  // namespace engine
