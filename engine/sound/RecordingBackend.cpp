/*
 * Stands in for a sound device by bookkeeping alone: loading reads a WAV header for its length,
 * starting works out when the play will end, and takeFinished compares those times with the clock.
 * Nothing runs in the background, so a play past its end stays in its slot until takeFinished or
 * stop clears it or a new start replaces it. Callers must pass channel numbers in 0 .. kChannels -
 * 1.
 */
#include "engine/sound/RecordingBackend.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/sound/WavHeader.h"

namespace engine {

namespace {

std::function<double()> realClock() {
    const auto origin = std::chrono::steady_clock::now();
    return [origin] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin)
            .count();
    };
}

}  // namespace

RecordingBackend::RecordingBackend(std::function<double()> clock)
    : clock_(clock ? std::move(clock) : realClock()) {}

int32_t RecordingBackend::load(const std::string& path, std::string& error) {
    const auto header = WavHeader::read(path, error);
    if (!header) return -1;
    lengths_.push_back(header->lengthMs());
    return static_cast<int32_t>(lengths_.size()) - 1;
}

double RecordingBackend::length(int32_t clip) const {
    return clip >= 0 && clip < static_cast<int32_t>(lengths_.size())
               ? lengths_[static_cast<size_t>(clip)]
               : 0.0;
}

bool RecordingBackend::start(int32_t channel, int32_t clip, double startMs, int32_t loops,
                             double volume) {
    // A 1000 ms clip started at 250 with 2 loops has passes of 750 ms and ends 2250 ms from now.
    const double pass = length(clip) - startMs;
    plays_[static_cast<size_t>(channel)] =
        Play{clip, volume, now() + pass * (static_cast<double>(loops) + 1)};
    return true;
}

void RecordingBackend::stop(int32_t channel) { plays_[static_cast<size_t>(channel)].reset(); }

void RecordingBackend::setVolume(int32_t channel, double volume) {
    if (auto& play = plays_[static_cast<size_t>(channel)]) play->volume = volume;
}

std::vector<int32_t> RecordingBackend::takeFinished() {
    const double t = now();
    std::vector<int32_t> finished;
    for (int32_t c = 0; c < kChannels; ++c) {
        const auto& play = plays_[static_cast<size_t>(c)];
        if (play && play->endsAt <= t) finished.push_back(c);
    }
    // Sorting comes before the resets below because the comparison reads endsAt from the slots;
    // equal end times stay in channel order.
    std::stable_sort(finished.begin(), finished.end(), [this](int32_t a, int32_t b) {
        return plays_[static_cast<size_t>(a)]->endsAt < plays_[static_cast<size_t>(b)]->endsAt;
    });
    for (int32_t c : finished) plays_[static_cast<size_t>(c)].reset();
    return finished;
}

}  // namespace engine
