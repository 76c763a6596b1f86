#pragma once

#include <string>

namespace engine {

// One playing channel, as the headless state dump shows it.
struct ChannelInfo {
    std::string symbol;
    double volume;
    double position;  // milliseconds into the sound
};

}  // namespace engine
