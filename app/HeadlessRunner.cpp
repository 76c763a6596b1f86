/*
 * Plays a Script against the game frame by frame and turns the outcome into an exit code. For each
 * frame, run first carries out the lines that are due, through execute, and then lets the app tick
 * once, so input is in place before the frame that should see it. The helpers behind execute
 * report failure as false with a text in `error`, which run prints with the script's line number.
 * Probes pile up in probes_ and go into each dump written after them. Argument counts and keywords
 * are taken as already checked by Script.
 */
#include "app/HeadlessRunner.h"

#include <iostream>

#include "app/StateDump.h"
#include "code/Main.h"
#include "engine/app/App.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/io/OutputFile.h"
#include "root/RandomSource.h"

namespace {
// Unmatched names end up as BACK; that serves "back", because Script::checkVerb lets through just
// the seven names handled here.
uint32_t keyCode(const std::string& name) {
    if (name == "up") return engine::Keys::UP;
    if (name == "down") return engine::Keys::DOWN;
    if (name == "left") return engine::Keys::LEFT;
    if (name == "right") return engine::Keys::RIGHT;
    if (name == "space") return engine::Keys::SPACE;
    if (name == "control") return engine::Keys::CONTROL;
    return engine::Keys::BACK;
}

bool toNumber(const std::string& s, double& out) { return Script::toNumber(s, out); }
}  // namespace

HeadlessRunner::HeadlessRunner(engine::App& app, Main& main) : app_(app), main_(main) {
    // A run is a function of its script, its store and its servers' answers: no dice.
    RandomSource::seed(kRandomSeed);
}

int HeadlessRunner::run(const Script& script, int64_t frames, const std::string& dumpFile,
                        const std::string& screenshotFile) {
    // Frames count from 0, so a script whose last line is at frame 120 runs 121 frames and that
    // line's input still gets its tick.
    if (frames < 0) frames = script.lines().empty() ? 300 : script.lastFrame() + 1;
    size_t next = 0;
    const auto& lines = script.lines();
    for (int64_t f = 0; f < frames && !quit_; ++f) {
        // `next` carries over from frame to frame, so the lines must be in ascending frame order,
        // as Script::parse leaves them. A quit among the lines of one frame drops those after it.
        for (; next < lines.size() && lines[next].frame <= f && !quit_; ++next) {
            std::string error;
            if (!execute(lines[next], error)) {
                std::cerr << "vellamunt: script line " << lines[next].lineNumber << " (frame "
                          << lines[next].frame << "): " << error << "\n";
                // A failed line ends the run here, before the closing dump and screenshot are
                // written.
                return 1;
            }
        }
        // A quit at frame 10 leaves after ten ticks (frames 0 to 9), while the exit request tested
        // below is noticed after a tick. Either way the closing files are still written.
        if (quit_) break;
        app_.tick();
        if (engine::Services::get().exitRequested) break;
    }
    std::string error;
    // An empty name means the file was not asked for. A failed dump skips the screenshot, as ||
    // stops there.
    if ((!dumpFile.empty() && !writeDump(dumpFile, error)) ||
        (!screenshotFile.empty() && !writeScreenshot(screenshotFile, error))) {
        std::cerr << "vellamunt: " << error << "\n";
        return 1;
    }
    return engine::Services::get().exitCode;
}

// Indexes the arguments without looking at their number, since Script::checkVerb has matched it to
// the verb. A verb added there needs a branch here, or it falls through to true and does nothing.
bool HeadlessRunner::execute(const ScriptLine& line, std::string& error) {
    const auto& a = line.args;
    auto& input = app_.input();
    if (line.verb == "key") {
        app_.run([&] {
            if (a[0] == "down")
                input.keyDown(keyCode(a[1]));
            else
                input.keyUp(keyCode(a[1]));
        });
    } else if (line.verb == "click") {
        return click(a[0], error);
    } else if (line.verb == "probe") {
        return probe(a[0], error);
    } else if (line.verb == "touch" || line.verb == "tap") {
        return touch(line, error);
    } else if (line.verb == "swipe") {
        app_.run([&] { input.swipe(a[0] == "-1" ? -1 : 1); });
    } else if (line.verb == "focus") {
        app_.activate(a[0] == "gained");
    } else if (line.verb == "network") {
        app_.networkChanged();
    } else if (line.verb == "play") {
        return play(a[0], error);
    } else if (line.verb == "progress") {
        return progress(line, error);
    } else if (line.verb == "dump") {
        return writeDump(a[0], error);
    } else if (line.verb == "screenshot") {
        return writeScreenshot(a[0], error);
    } else if (line.verb == "quit") {
        quit_ = true;
    }
    return true;
}

bool HeadlessRunner::play(const std::string& level, std::string& error) {
    // A level started under the exit popup would stand frozen behind it: the player has to
    // answer the popup first.
    if (Main::exitScreenPop) {
        error = "'play' while the exit popup is up: answer it first (click ExitPopup.noBtn)";
        return false;
    }
    // The script checked it: a whole level number of the game.
    const double number = std::stod(level);
    app_.run([&] { main_.playGame(number); });
    return true;
}

// The arguments sit differently: `tap 10 20` has just the point, while `touch begin 3 10 20` puts
// phase and id before it. That touch becomes device 103 at (10, 20). A tap keeps id 1, so it
// shares device 101 with touch 1, and it sends down and up within one app_.run.
bool HeadlessRunner::touch(const ScriptLine& line, std::string& error) {
    const auto& a = line.args;
    double id = 1, x = 0, y = 0;
    const bool tap = line.verb == "tap";
    const std::string& xs = tap ? a[0] : a[2];
    const std::string& ys = tap ? a[1] : a[3];
    if ((!tap && !toNumber(a[1], id)) || !toNumber(xs, x) || !toNumber(ys, y) || id < 1) {
        error = "bad touch numbers";
        return false;
    }
    const engine::Point p{x, y};
    const auto device = int64_t(id) + 100;  // device ids; the input system gives its own
    auto& input = app_.input();
    app_.run([&] {
        if (tap || a[0] == "begin") input.pointerDown(device, p, false);
        if (!tap && a[0] == "move") input.pointerMove(device, p, false);
        if (tap || a[0] == "end") input.pointerUp(device, p, false);
    });
    return true;
}

bool HeadlessRunner::progress(const ScriptLine& line, std::string& error) {
    double loaded = 0, total = 0;
    if (!toNumber(line.args[0], loaded) || !toNumber(line.args[1], total)) {
        error = "progress takes bytes loaded and bytes in total";
        return false;
    }
    app_.run([&] {
        engine::ProgressEvent e(loaded, total);
        main_.dispatchEvent(e);
    });
    return true;
}

// A path found under the root wins over the same path under the stage. Null when neither has it,
// which click and probe turn into an error.
engine::DisplayObject* HeadlessRunner::find(const std::string& path) const {
    if (auto* obj = engine::findByPath(main_, path)) return obj;
    return engine::findByPath(app_.stage(), path);
}

bool HeadlessRunner::click(const std::string& path, std::string& error) {
    engine::DisplayObject* target = find(path);
    if (!target) {
        error = "no object at '" + path + "'";
        return false;
    }
    if (!app_.clickCentreOf(*target)) {
        error = "'" + path + "' has nothing on the stage to click";
        return false;
    }
    return true;
}

bool HeadlessRunner::probe(const std::string& path, std::string& error) {
    engine::DisplayObject* target = find(path);
    if (!target) {
        error = "no object at '" + path + "' to probe";
        return false;
    }
    // Taken at once, before this frame's tick, so the entry keeps the values of this moment even
    // if the object changes later.
    probes_.push_back(StateDump::probe(*target, app_.frame(), path));
    return true;
}

// Serves both the `dump` verb and the end of the run. probes_ is not cleared, so a later dump
// repeats the earlier probes and adds the new ones.
bool HeadlessRunner::writeDump(const std::string& file, std::string& error) {
    // Texts from outside (the feed's addresses) may hold bytes that are no UTF-8: they are
    // written as U+FFFD rather than stop the dump.
    const std::string text =
        StateDump::make(app_, main_, probes_)
            .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
        "\n";
    std::string why;
    if (engine::OutputFile::write(file, text, why)) return true;
    error = "could not write dump " + file + ": " + why;
    return false;
}

bool HeadlessRunner::writeScreenshot(const std::string& file, std::string& error) {
    std::string why;
    if (app_.screenshot(file, why)) return true;
    error = "could not write screenshot " + file + ": " + why;
    return false;
}
