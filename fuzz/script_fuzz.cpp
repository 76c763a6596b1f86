// The headless script reader on any text: it refuses it, naming the line, or gives lines in
// frame order whose numbers the runner can use as they stand.
#include <cmath>
#include <string>

#include "app/Script.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool numbersUsable(const ScriptLine& line) {
    const bool touch = line.verb == "touch";
    if (!touch && line.verb != "tap" && line.verb != "play" && line.verb != "progress") return true;
    for (size_t i = touch ? 1 : 0; i < line.args.size(); ++i) {
        double n = 0;
        if (!Script::toNumber(line.args[i], n)) return false;
        // The runner turns a touch id into a 64-bit device number.
        if (touch && i == 1 && !(n >= 1 && n < 9e18)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!script.parse(text, error)) {
        fuzzCheck(error.rfind("line ", 0) == 0, "a refusal names the line");
        return 0;
    }
    int64_t frame = 0;
    for (const ScriptLine& line : script.lines()) {
        fuzzCheck(line.frame >= frame, "lines come in frame order");
        fuzzCheck(line.lineNumber >= 1, "every line knows where it stood");
        fuzzCheck(numbersUsable(line), "every number the runner reads is usable");
        frame = line.frame;
    }
    fuzzCheck(script.lastFrame() == (script.lines().empty() ? -1 : frame),
              "the last frame is the last line's");
    return 0;
}
