#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/sound/SoundBackend.h"

namespace engine {

// A backend made at its first load(): the audio device, and the mixer's libraries with it, wait
// until the game first asks for a sound, which it does after its first frame is shown. Until
// then there is no clip to play: start() refuses, nothing finishes and the clock reads 0.
class DeferredBackend : public SoundBackend {
public:
    using Opener = std::function<std::unique_ptr<SoundBackend>()>;

    // `open` makes the backend; it is called once, at the first load. When it makes none, no
    // sound loads.
    explicit DeferredBackend(Opener open) : open_(std::move(open)) {}

    bool opened() const { return backend_ != nullptr; }

    int32_t load(const std::string& path, std::string& error) override;
    double length(int32_t clip) const override;
    bool start(int32_t channel, int32_t clip, double startMs, int32_t loops,
               double volume) override;
    void stop(int32_t channel) override;
    void setVolume(int32_t channel, double volume) override;
    std::vector<int32_t> takeFinished() override;
    double now() const override;

private:
    Opener open_;
    std::unique_ptr<SoundBackend> backend_;
};

}  // namespace engine
