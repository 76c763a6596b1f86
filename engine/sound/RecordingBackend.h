#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/sound/SoundBackend.h"

namespace engine {

// A backend with no device: it keeps what each channel is playing and ends plays when its
// clock passes the end of their last repeat. For tests and headless runs, where the clock
// is the virtual frame clock.
class RecordingBackend : public SoundBackend {
public:
    // Milliseconds; with no clock, the real time since construction.
    explicit RecordingBackend(std::function<double()> clock = {});

    int32_t load(const std::string& path, std::string& error) override;
    double length(int32_t clip) const override;
    bool start(int32_t channel, int32_t clip, double startMs, int32_t loops,
               double volume) override;
    void stop(int32_t channel) override;
    void setVolume(int32_t channel, double volume) override;
    std::vector<int32_t> takeFinished() override;
    double now() const override { return clock_(); }

private:
    struct Play {
        int32_t clip;
        double volume;
        double endsAt;
    };

    std::function<double()> clock_;
    std::vector<double> lengths_;
    std::array<std::optional<Play>, kChannels> plays_;
};

}  // namespace engine
