#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sound/SoundChannel.h"

namespace engine {

class ChannelPool;

// A library sound, loaded once and played any number of times at once.
class Sound {
public:
    Sound(std::weak_ptr<ChannelPool> pool, std::string symbol, int32_t clip, double length);

    // Milliseconds; 0 for a sound that could not be loaded.
    double length() const { return length_; }
    const std::string& symbol() const { return symbol_; }
    // Plays from startMs, then `loops` more times, each repeat again from startMs (so 0 plays
    // once). Null when no channel is free.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int32_t loops = 0, double volume = 1);

private:
    std::weak_ptr<ChannelPool> pool_;
    std::string symbol_;
    int32_t clip_;
    double length_;
};

}  // namespace engine
