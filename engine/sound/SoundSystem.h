#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/ChannelInfo.h"
#include "engine/sound/SoundBackend.h"
#include "engine/sound/SoundLibrary.h"

namespace engine {

class ChannelPool;

// The game's sound: the library of sounds, the channels they play on and stop-all. Lives on
// the game thread; poll() once a frame delivers the completions.
class SoundSystem {
public:
    // With no backend, plays into a RecordingBackend on the real clock.
    explicit SoundSystem(std::unique_ptr<SoundBackend> backend, std::string folder = {});
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    SoundLibrary& library() { return library_; }
    // Stops every channel at once; none of them completes.
    void stopAll();
    // Fires the completion handlers of the plays that ended since the last poll.
    void poll();
    std::vector<ChannelInfo> playing() const;

private:
    std::shared_ptr<ChannelPool> pool_;
    SoundLibrary library_;
};

}  // namespace engine
