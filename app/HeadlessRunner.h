#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Script.h"

namespace engine {
class App;
class DisplayObject;
}  // namespace engine
class Main;

// Runs the game with no window and no audio device on the virtual clock, as fast as it goes,
// carrying out a script of timed input. Tests, benchmarks and level checks drive the game here.
class HeadlessRunner {
public:
    static constexpr uint32_t kRandomSeed = 1;

    HeadlessRunner(engine::App& app, Main& main);

    // Returns the process exit code: 0, or 1 when a script line could not be carried out.
    int run(const Script& script, int64_t frames, const std::string& dumpFile,
            const std::string& screenshotFile);

    // Finds an object by instance names joined with dots, starting at the root's children
    // ("TitleScreen.playTitle") or else at the stage's ("mobileBigAd.container.openBtn").
    engine::DisplayObject* find(const std::string& path) const;

private:
    bool execute(const ScriptLine& line, std::string& error);
    bool play(const std::string& level, std::string& error);
    bool touch(const ScriptLine& line, std::string& error);
    bool progress(const ScriptLine& line, std::string& error);
    bool click(const std::string& path, std::string& error);
    bool probe(const std::string& path, std::string& error);
    bool writeDump(const std::string& file, std::string& error);
    bool writeScreenshot(const std::string& file, std::string& error);

    engine::App& app_;
    Main& main_;
    nlohmann::ordered_json probes_ = nlohmann::ordered_json::array();
    bool quit_ = false;
};
