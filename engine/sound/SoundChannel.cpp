/*
 * A handle on one play, which passes requests to the pool only while it holds a channel number and
 * the pool still exists. Position is computed from the clock on demand; once ended() has run, the
 * stored end position answers instead.
 */
#include "engine/sound/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/sound/ChannelPool.h"

namespace engine {

SoundChannel::SoundChannel(std::weak_ptr<ChannelPool> pool, int32_t channel, Start start)
    : pool_(std::move(pool)), channel_(channel), start_(std::move(start)), volume_(start_.volume) {}

// With length 1000, offset 200 and 1 loop, a pass is 800 ms: 900 ms in gives 200 + 100 = 300, and
// from 1600 ms on the answer is 1000.
double SoundChannel::positionAt(double now) const {
    const double pass = start_.length - start_.offset;
    if (pass <= 0) return start_.length;
    const double elapsed = std::max(0.0, now - start_.startedAt);
    if (elapsed >= pass * (static_cast<double>(start_.loops) + 1)) return start_.length;
    return start_.offset + std::fmod(elapsed, pass);
}

double SoundChannel::position() const {
    if (!playing()) return endPosition_;
    const auto pool = pool_.lock();
    return pool ? positionAt(pool->now()) : endPosition_;
}

void SoundChannel::stop() {
    if (!playing()) return;
    if (const auto pool = pool_.lock()) pool->stop(channel_);
}

void SoundChannel::setVolume(double volume) {
    volume_ = volume;
    if (!playing()) return;
    if (const auto pool = pool_.lock()) pool->setVolume(channel_, volume);
}

void SoundChannel::onComplete(std::function<void()> handler) {
    // A play that is over can never complete; holding the handler would only keep alive
    // whatever it captured.
    if (playing()) onComplete_ = std::move(handler);
}

// Dropping the number keeps a late stop() or setVolume() from reaching a newer play on the same
// channel.
void SoundChannel::ended(double position) {
    channel_ = -1;
    endPosition_ = position;
}

std::function<void()> SoundChannel::takeCompletion() { return std::exchange(onComplete_, nullptr); }

}  // namespace engine
