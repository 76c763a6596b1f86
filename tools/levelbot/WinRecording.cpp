/*
 * Wins a level twice to obtain a key script: a practice game gathers the speed plan's lessons,
 * then a fresh game drives once with them while an observer turns key changes into script lines.
 * The lessons are all that passes between the two games. A failure in either stage comes back as
 * text in the result, with won left false and the script empty.
 */
#include "tools/levelbot/WinRecording.h"

#include <sstream>
#include <vector>

#include "harness/GameHarness.h"
#include "tools/levelbot/DrivingBot.h"
#include "tools/levelbot/LevelDrive.h"

namespace {

// The key lines of one frame: what changed since the last.
int32_t writeChanges(std::ostringstream& out, int64_t frame, const KeyPad::Keys& was,
                     const KeyPad::Keys& now) {
    const std::pair<bool KeyPad::Keys::*, const char*> keys[] = {{&KeyPad::Keys::up, "up"},
                                                                 {&KeyPad::Keys::down, "down"},
                                                                 {&KeyPad::Keys::left, "left"},
                                                                 {&KeyPad::Keys::right, "right"},
                                                                 {&KeyPad::Keys::space, "space"}};
    int32_t lines = 0;
    for (const auto& [member, name] : keys) {
        if (was.*member == now.*member) continue;
        out << frame << " key " << (now.*member ? "down " : "up ") << name << "\n";
        ++lines;
    }
    // The count lets record() see whether the final release wrote a line; if no key was held, it
    // adds one itself.
    return lines;
}

// The practice game is destroyed on return, so record() can build its own afterwards; failure
// stays empty only when practice was won.
std::vector<SpeedPlan::Lesson> practise(int32_t level, int32_t truck, int32_t attempts,
                                        WinRecording::Result& out) {
    GameHarness game;
    game.toTitle();
    LevelDrive drive(game);
    const LevelDrive::Result r = drive.run(level, truck, attempts);
    if (!r.won) out.failure = "the bot did not win it in practice: " + r.failure;
    return drive.lessons();
}

}  // namespace

WinRecording::Result WinRecording::record(int32_t level, int32_t truck, int32_t attempts) {
    Result out;
    const auto lessons = practise(level, truck, attempts, out);
    if (!out.failure.empty()) return out;

    GameHarness game;
    // Runs just the frames still missing, so the drive starts at the script's own play frame.
    game.frames(kPlayFrame - game.app().frame());
    std::ostringstream script;
    script << kPlayFrame << " play " << level << "\n";
    KeyPad::Keys last;
    int64_t finish = -1;
    LevelDrive drive(game);
    const auto observer = [&](int64_t frame, const DrivingBot& bot) {
        // The keys the bot held in this frame were pressed before it ran.
        writeChanges(script, kPlayFrame + frame, last, bot.keys());
        last = bot.keys();
        // Only the first passing frame counts: a pass in drive frame 412 makes finish 612, and the
        // closing releases fall on 613.
        if (game.run()->levelPass && finish < 0) finish = kPlayFrame + frame;
    };
    const LevelDrive::Result r = drive.once(level, truck, lessons, observer);
    if (!r.won || finish < 0) {
        out.failure = "the drive again from frame " + std::to_string(kPlayFrame) +
                      " did not win: " + r.failure;
        return out;
    }
    // Everything let go in the frame after the finish: the script's last line ends the run.
    if (writeChanges(script, finish + 1, last, KeyPad::Keys{}) == 0)
        script << finish + 1 << " key up up\n";
    out.won = true;
    out.script = script.str();
    out.finishFrame = finish;
    out.seconds = r.seconds;
    return out;
}
