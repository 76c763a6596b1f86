/*
 * Hands out a fixed set of channels, one sound on each, and keeps its own table in step with the
 * backend. A play takes the first free slot; a stop or a poll gives it back. Sounds end only in
 * the poll, which must be called regularly: until then a finished sound still holds its channel
 * and its completion handler waits.
 */
#include "engine/sound/ChannelPool.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Clamps to 0..1. Written so that NaN fails the comparison and gives silence.
double deviceVolume(double volume) { return volume > 0 ? std::min(volume, 1.0) : 0.0; }

}  // namespace

ChannelPool::ChannelPool(std::unique_ptr<SoundBackend> backend) : backend_(std::move(backend)) {}

// Stops everything while the backend still exists; handlers of the sounds cut off do not run.
ChannelPool::~ChannelPool() { stopAll(); }

int32_t ChannelPool::freeChannel() const {
    for (int32_t c = 0; c < SoundBackend::kChannels; ++c)
        if (!channels_[static_cast<size_t>(c)]) return c;
    return -1;
}

std::shared_ptr<SoundChannel> ChannelPool::play(const std::string& symbol, int32_t clip,
                                                double length, double offset, int32_t loops,
                                                double volume) {
    const int32_t c = freeChannel();
    if (c < 0) return nullptr;
    // Odd arguments play as the nearest sensible ones: from the start, once.
    offset = offset > 0 ? offset : 0.0;
    loops = std::max(loops, 0);
    // A silent play still takes a channel, so the caller gets an object that completes like any
    // other.
    const bool silent = clip < 0 || offset >= length;
    if (!silent && !backend_->start(c, clip, offset, loops, deviceVolume(volume))) return nullptr;
    if (silent) silent_.push_back(c);
    // Made only once the backend has started, so a refusal leaves the table untouched. It is given
    // the volume as asked for, not the clamped one.
    auto channel = std::make_shared<SoundChannel>(
        weak_from_this(), c,
        SoundChannel::Start{symbol, length, offset, loops, volume, backend_->now()});
    channels_[static_cast<size_t>(c)] = channel;
    return channel;
}

std::shared_ptr<SoundChannel> ChannelPool::release(int32_t c, double position) {
    // Moving out empties the slot, which is what marks the channel as free.
    auto channel = std::move(channels_[static_cast<size_t>(c)]);
    if (channel) channel->ended(position);
    std::erase(silent_, c);
    return channel;
}

void ChannelPool::stop(int32_t c) {
    const auto& channel = channels_[static_cast<size_t>(c)];
    if (!channel) return;
    // Read first, since release empties the slot this reference points to.
    const double position = channel->positionAt(now());
    backend_->stop(c);
    // A stopped play never completes: its handler is dropped unheard.
    release(c, position)->takeCompletion();
}

void ChannelPool::setVolume(int32_t c, double volume) {
    if (channels_[static_cast<size_t>(c)]) backend_->setVolume(c, deviceVolume(volume));
}

void ChannelPool::stopAll() {
    for (int32_t c = 0; c < SoundBackend::kChannels; ++c) stop(c);
}

void ChannelPool::poll() {
    std::vector<int32_t> finished = backend_->takeFinished();
    // Copied, because release erases from silent_ while the loop below runs.
    finished.insert(finished.end(), silent_.begin(), silent_.end());
    std::vector<std::shared_ptr<SoundChannel>> done;
    for (int32_t c : finished) {
        const auto& channel = channels_[static_cast<size_t>(c)];
        // An empty slot is skipped. A sound that ran out ends at its full length, not at a
        // position worked out from the clock.
        if (channel) done.push_back(release(c, channel->start_.length));
    }
    // Handlers run after the bookkeeping, so one may start a sound on the channel just freed.
    for (const auto& channel : done)
        if (auto handler = channel->takeCompletion()) handler();
}

std::vector<ChannelInfo> ChannelPool::playing() const {
    std::vector<ChannelInfo> out;
    for (const auto& channel : channels_)
        if (channel) out.push_back({channel->symbol(), channel->volume(), channel->position()});
    return out;
}

}  // namespace engine
