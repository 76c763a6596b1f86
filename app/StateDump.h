#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class App;
}
class Main;

// The JSON picture of the game that headless runs write: the frame and clock, the display
// list's top, the root's state, the sounds playing, what was opened and requested.
class StateDump {
public:
    static nlohmann::ordered_json make(engine::App& app, Main& main);
};
