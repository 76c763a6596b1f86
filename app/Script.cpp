/*
 * Reads a script text into a list of lines sorted by frame, and fails at the first bad line. parse
 * cuts comments, splits each line into frame, verb and arguments, and has checkVerb test the
 * argument count and then the values, so a malformed line is found before the game starts playing
 * the script. HeadlessRunner depends on both results: it indexes arguments without counting them
 * and walks the lines in order.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/io/InputFile.h"

namespace {
constexpr double kMaxTouchId = 2147483647;

// Decimal digits only, no sign, no blanks, and within [min, max].
bool wholeNumber(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    // from_chars already refuses blanks and a plus sign but reads a minus, so "-0" would pass a
    // range that starts at 0 without the test on text[0].
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && text[0] != '-' && ec == std::errc() && ptr == end && out >= min &&
           out <= max;
}

// verb -> allowed argument counts (min, max)
const std::map<std::string, std::pair<size_t, size_t>>& verbs() {
    static const std::map<std::string, std::pair<size_t, size_t>> v = {
        {"key", {2, 2}},   {"click", {1, 1}},      {"touch", {4, 4}},   {"tap", {2, 2}},
        {"swipe", {1, 1}}, {"focus", {1, 1}},      {"network", {1, 1}}, {"play", {1, 1}},
        {"dump", {1, 1}},  {"screenshot", {1, 1}}, {"quit", {0, 0}},    {"progress", {2, 2}},
        {"probe", {1, 1}},
    };
    return v;
}
}  // namespace

bool Script::load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!engine::InputFile::read(path, kMaxFileBytes, text, why)) {
        error = "cannot read script " + path + ": " + why;
        return false;
    }
    return parse(text, error);
}

bool Script::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int32_t n = 0;
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so the number in a message matches the file.
        ++n;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string frame;
        if (!(words >> frame)) continue;
        ScriptLine line;
        line.lineNumber = n;
        if (!wholeNumber(frame, 0, kMaxFrame, line.frame)) {
            error = "line " + std::to_string(n) + ": '" + frame +
                    "' is not a frame number from 0 to " + std::to_string(kMaxFrame);
            return false;
        }
        // A line with a frame number alone leaves the verb empty, and checkVerb refuses it as
        // unknown.
        words >> line.verb;
        for (std::string w; words >> w;) line.args.push_back(w);
        if (!checkVerb(line, error)) {
            error = "line " + std::to_string(n) + ": " + error;
            return false;
        }
        lines_.push_back(line);
    }
    // Lines may stand in any order in the text. The sort must be stable so that a `key` and a
    // `click` at the same frame run in the order they were written.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](auto& a, auto& b) { return a.frame < b.frame; });
    return true;
}

bool Script::checkVerb(const ScriptLine& line, std::string& error) {
    auto it = verbs().find(line.verb);
    if (it == verbs().end()) {
        error = "unknown verb '" + line.verb + "'";
        return false;
    }
    // Must come before the value tests, which read args[0] and args[1].
    if (line.args.size() < it->second.first || line.args.size() > it->second.second) {
        error = "'" + line.verb + "' takes " + std::to_string(it->second.first) + " argument(s)";
        return false;
    }
    auto oneOf = [&](const std::string& v, std::initializer_list<const char*> options) {
        for (auto* o : options)
            if (v == o) return true;
        error = "'" + line.verb + "': bad argument '" + v + "'";
        return false;
    };
    if (line.verb == "key")
        return oneOf(line.args[0], {"down", "up"}) &&
               oneOf(line.args[1], {"up", "down", "left", "right", "space", "control", "back"});
    if (line.verb == "touch")
        return oneOf(line.args[0], {"begin", "end", "move"}) && checkNumbers(line, error);
    if (line.verb == "tap" || line.verb == "progress") return checkNumbers(line, error);
    if (line.verb == "swipe") return oneOf(line.args[0], {"+1", "-1", "1"});
    if (line.verb == "focus") return oneOf(line.args[0], {"lost", "gained"});
    if (line.verb == "network") return oneOf(line.args[0], {"change"});
    int64_t level = 0;
    if (line.verb == "play" && !wholeNumber(line.args[0], 1, kLevels, level)) {
        error = "'play' takes a level number from 1 to " + std::to_string(kLevels) + ", not '" +
                line.args[0] + "'";
        return false;
    }
    // Verbs with no value test of their own, such as click, dump and quit, pass on their argument
    // count; whether the object exists or the file can be written shows when the line runs.
    return true;
}

bool Script::checkNumbers(const ScriptLine& line, std::string& error) {
    // A touch's first number is its id: a whole number from 1 that the runner offsets.
    const size_t first = line.verb == "touch" ? 1 : 0;
    for (size_t i = first; i < line.args.size(); ++i) {
        double n = 0;
        const bool isId = line.verb == "touch" && i == first;
        // An id such as 1.5 fails on trunc; coordinates and byte counts may be negative or have a
        // fraction.
        if (!toNumber(line.args[i], n) ||
            (isId && (n < 1 || n > kMaxTouchId || n != std::trunc(n)))) {
            error = "'" + line.verb + "': bad number '" + line.args[i] + "'";
            return false;
        }
    }
    return true;
}

// "1x" fails because stod used 1 of 2 characters, "1e999" throws out_of_range, and "nan" is read
// but is not finite. `out` keeps its old value on false.
bool Script::toNumber(const std::string& text, double& out) {
    try {
        size_t used = 0;
        const double n = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(n)) return false;
        out = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The sort in parse puts the highest frame at the back.
int64_t Script::lastFrame() const { return lines_.empty() ? -1 : lines_.back().frame; }
