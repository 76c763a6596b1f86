#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A headless script: lines "FRAME VERB ARGS", run at the start of that frame. '#' starts a
// comment; blank lines are skipped.
struct ScriptLine {
    int64_t frame = 0;
    std::string verb;
    std::vector<std::string> args;
    int32_t lineNumber = 0;
};

class Script {
public:
    // The last frame a script may name: a run of them takes weeks of game time already.
    static constexpr int64_t kMaxFrame = 2147483647;
    // `play` takes one of the game's levels.
    static constexpr int32_t kLevels = 18;
    // Far past any script a test or a benchmark writes.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    // Reads and checks every line; on a bad line, or a file that is no regular file or over
    // kMaxFileBytes, returns false with the reason in `error`.
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);

    const std::vector<ScriptLine>& lines() const { return lines_; }
    int64_t lastFrame() const;

    // A whole argument read as a finite number; false for anything else ("1x", "nan", "1e999").
    static bool toNumber(const std::string& text, double& out);

private:
    static bool checkVerb(const ScriptLine& line, std::string& error);
    static bool checkNumbers(const ScriptLine& line, std::string& error);
    std::vector<ScriptLine> lines_;
};
