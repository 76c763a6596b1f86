#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/sound/SoundBackend.h"

struct Mix_Chunk;

namespace engine {

class MappedPcm;
struct SdlMixerApi;

// The audio device through SDL2_mixer (opened, with the library, by open()). Every sound is a chunk
// decoded once into the device's format; a play from an offset is a second chunk that points into
// the same samples, so starts land on the exact millisecond and the mixer's own looping repeats
// from the offset without a gap. Positions follow our own clock, not the mixer's. A long sound
// whose file is already in the device's format (the music) is mapped from its file instead, and
// only the seconds about where it plays are kept in memory.
class MixerBackend : public SoundBackend {
public:
    // Opens the default audio device, or returns null after saying why on stderr (the caller
    // then plays into a RecordingBackend). Only one can be open at a time.
    static std::unique_ptr<MixerBackend> open();
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    int32_t load(const std::string& path, std::string& error) override;
    double length(int32_t clip) const override;
    bool start(int32_t channel, int32_t clip, double startMs, int32_t loops,
               double volume) override;
    void stop(int32_t channel) override;
    void setVolume(int32_t channel, double volume) override;
    std::vector<int32_t> takeFinished() override;
    double now() const override;

private:
    struct Playing {
        int32_t clip = -1;
        size_t offset = 0;  // bytes into the clip the play started at
        double startedMs = 0;
    };

    MixerBackend(const SdlMixerApi& mix, int32_t rate, int32_t channels, int32_t frameBytes,
                 bool s16);
    void freeView(int32_t channel);
    // Lets go of the pages of mapped sounds far from where they play.
    void releaseMapped();

    const SdlMixerApi& mix_;
    int32_t rate_;
    int32_t channels_;
    int32_t frameBytes_;
    bool s16_;  // the device takes 16-bit samples in this machine's byte order
    std::vector<Mix_Chunk*> clips_;
    std::vector<std::unique_ptr<MappedPcm>> mapped_;  // by clip; null for a decoded one
    std::array<Playing, kChannels> playing_{};
    double releasedAt_ = 0;
    // The chunk each channel is playing: a view into one of clips_.
    std::array<Mix_Chunk*, kChannels> views_{};
};

}  // namespace engine
