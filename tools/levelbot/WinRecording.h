#pragma once
#include <cstdint>
#include <string>

// A winning drive of the bot as a headless script: "200 play LEVEL", then only the key
// presses and releases, at the frames the bot made them. Played by `vellamunt --headless
// --script FILE` on a store whose current truck is the one driven (and whose levels reach this
// one, with the feed loaded above the fourth), it ends one frame after the truck crosses the
// finish, on the same frame and with the same time as the drive that was recorded.
class WinRecording {
public:
    // The frame of the script's `play` line: the title stands and the feed is in by then.
    static constexpr int64_t kPlayFrame = 200;

    struct Result {
        bool won = false;
        std::string script;
        int64_t finishFrame = 0;  // the frame in which the chassis crossed the finish
        double seconds = 0;       // time used
        std::string failure;
    };

    // The bot practises the level (in a game of its own), then drives its winning drive again
    // in a fresh game that starts it at kPlayFrame, as the script will, writing down its keys.
    // Only one game lives at a time: call it with no other game in this process.
    static Result record(int32_t level, int32_t truck, int32_t attempts = 8);
};
