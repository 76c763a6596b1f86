#pragma once

namespace engine {

// Tells the game when the device's network has changed, the way a phone's runtime does. The
// frame loop asks once a frame; the game then sees a network-change event.
class NetworkMonitor {
public:
    virtual ~NetworkMonitor() = default;
    // True once for each change since the last call; never blocks.
    virtual bool changed() = 0;
};

}  // namespace engine
