#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/ChannelInfo.h"
#include "engine/sound/SoundBackend.h"
#include "engine/sound/SoundChannel.h"

namespace engine {

// The channels of a SoundSystem and the backend that plays them. Sounds and channels hold it
// weakly, so they outlive the system safely: they just stop doing anything.
class ChannelPool : public std::enable_shared_from_this<ChannelPool> {
public:
    explicit ChannelPool(std::unique_ptr<SoundBackend> backend);
    ~ChannelPool();
    ChannelPool(const ChannelPool&) = delete;
    ChannelPool& operator=(const ChannelPool&) = delete;

    SoundBackend& backend() { return *backend_; }
    double now() const { return backend_->now(); }

    // Null when every channel is busy or the device refuses. A clip of -1 (a sound that
    // could not be loaded) or a start at or past the end plays nothing and completes at the
    // next poll.
    std::shared_ptr<SoundChannel> play(const std::string& symbol, int32_t clip, double length,
                                       double offset, int32_t loops, double volume);
    void stop(int32_t channel);
    void setVolume(int32_t channel, double volume);
    void stopAll();
    void poll();
    std::vector<ChannelInfo> playing() const;

private:
    int32_t freeChannel() const;
    std::shared_ptr<SoundChannel> release(int32_t channel, double position);

    std::unique_ptr<SoundBackend> backend_;
    std::array<std::shared_ptr<SoundChannel>, SoundBackend::kChannels> channels_;
    // Channels with nothing to play: they complete at the next poll.
    std::vector<int32_t> silent_;
};

}  // namespace engine
