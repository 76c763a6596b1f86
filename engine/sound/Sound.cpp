/*
 * Hands a play request to the pool with this sound's clip and length; the pool is held weakly, so
 * once it is gone play returns null.
 */
#include "engine/sound/Sound.h"

#include <utility>

#include "engine/sound/ChannelPool.h"

namespace engine {

Sound::Sound(std::weak_ptr<ChannelPool> pool, std::string symbol, int32_t clip, double length)
    : pool_(std::move(pool)), symbol_(std::move(symbol)), clip_(clip), length_(length) {}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int32_t loops, double volume) {
    const auto pool = pool_.lock();
    if (!pool) return nullptr;
    return pool->play(symbol_, clip_, length_, startMs, loops, volume);
}

}  // namespace engine
