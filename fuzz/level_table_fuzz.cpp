// The level table reader on any bytes in a table file: it either refuses the file, naming it,
// or hands back records the level builder can turn into physics bodies.
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "levels/LevelStore.h"

namespace {

// Box2D works in single precision: every number of a box must survive the conversion.
bool fitsAFloat(double n) { return std::isfinite(static_cast<float>(n)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = fuzzScratchFolder("level_table") / "level1.json";
    fuzzWriteFile(file, data, size);
    LevelTable table;
    try {
        table = LevelStore::readTable(file.string());
    } catch (const std::runtime_error& e) {
        fuzzCheck(std::string(e.what()).find(file.string()) != std::string::npos,
                  "a refusal names the file");
        return 0;
    }
    for (const LevelRecord& r : table) {
        fuzzCheck(fitsAFloat(r.x) && fitsAFloat(r.y) && fitsAFloat(r.rotation),
                  "a box's place and turn fit the physics");
        fuzzCheck(r.width > 0 && r.height > 0 && fitsAFloat(r.width) && fitsAFloat(r.height),
                  "a box has a size the physics can take");
        fuzzCheck(r.hasEndPoints || std::isnan(r.firstX), "end points come as a set or not at all");
    }
    return 0;
}
