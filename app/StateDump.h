#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class App;
class DisplayObject;
}  // namespace engine
class Main;

// The JSON picture of the game that headless runs write: the frame and clock, the display
// list's top, the root's state, the sounds playing, the ad library, what was opened and
// requested, and the probes the script took.
class StateDump {
public:
    static nlohmann::ordered_json make(engine::App& app, Main& main,
                                       const nlohmann::ordered_json& probes);
    // One object's properties as the script's `probe` takes them at `frame`.
    static nlohmann::ordered_json probe(const engine::DisplayObject& obj, int64_t frame,
                                        const std::string& path);
};
