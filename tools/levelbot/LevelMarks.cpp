/*
 * Walks the art file's JSON down to one level's clip and lists the marked children of its "bg"
 * layers.
 */
#include "tools/levelbot/LevelMarks.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

bool LevelMarks::isMark(const std::string& symbol) {
    return symbol.rfind("pickup", 0) == 0 || symbol.rfind("scenerySign", 0) == 0;
}

std::vector<LevelMarks::Mark> LevelMarks::of(int32_t level, const std::string& artFile) {
    std::vector<Mark> out;
    std::ifstream in(artFile);
    // With exceptions off, a missing or malformed file gives a discarded value, which is no
    // object, so the loop below reports it and returns an empty list.
    const nlohmann::json art = nlohmann::json::parse(in, nullptr, false);
    const auto* children = &art;
    const std::string path[] = {"symbols", "Level" + std::to_string(level), "children"};
    for (const std::string& key : path) {
        if (!children->is_object() || !children->contains(key)) {
            std::fprintf(stderr, "vm_levelbot: no level %d clip in %s\n", level, artFile.c_str());
            return out;
        }
        children = &(*children)[key];
    }
    for (const auto& child : *children) {
        if (child.value("name", "") != "bg" || !child.contains("children")) continue;
        size_t i = 0;
        for (const auto& part : child["children"]) {
            const std::string symbol = part.value("symbol", "");
            if (isMark(symbol)) out.push_back({i, symbol});
            // Counts unmarked children too, so that index is the place among all of the layer's
            // children.
            ++i;
        }
    }
    return out;
}
