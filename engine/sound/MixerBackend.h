#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/sound/SoundBackend.h"

struct Mix_Chunk;

namespace engine {

// The audio device through SDL2_mixer. Every sound is a chunk decoded once into the device's
// format; a play from an offset is a second chunk that points into the same samples, so
// starts land on the exact millisecond and the mixer's own looping repeats from the offset
// without a gap. Positions follow our own clock, not the mixer's.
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
    MixerBackend(int32_t rate, int32_t frameBytes);
    void freeView(int32_t channel);

    int32_t rate_;
    int32_t frameBytes_;
    std::vector<Mix_Chunk*> clips_;
    // The chunk each channel is playing: a view into one of clips_.
    std::array<Mix_Chunk*, kChannels> views_{};
};

}  // namespace engine
