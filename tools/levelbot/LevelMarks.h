#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pick-ups and signs drawn in a level's clip: which children of its ground layer "bg"
// they are, by the symbols the level art names (the display list keeps no symbol names).
class LevelMarks {
public:
    struct Mark {
        size_t index = 0;  // among the children of the clip's "bg"
        std::string symbol;
    };
    // From the level clips' art file; empty (with a message) when it cannot be read.
    static std::vector<Mark> of(int32_t level, const std::string& artFile);
    static bool isMark(const std::string& symbol);
};
