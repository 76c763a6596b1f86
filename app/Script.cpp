#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {
constexpr double kMaxTouchId = 2147483647;

// verb -> allowed argument counts (min, max)
const std::map<std::string, std::pair<size_t, size_t>>& verbs() {
    static const std::map<std::string, std::pair<size_t, size_t>> v = {
        {"key", {2, 2}},   {"click", {1, 1}},      {"touch", {4, 4}},   {"tap", {2, 2}},
        {"swipe", {1, 1}}, {"focus", {1, 1}},      {"network", {1, 1}}, {"play", {1, 1}},
        {"dump", {1, 1}},  {"screenshot", {1, 1}}, {"quit", {0, 0}},    {"progress", {2, 2}},
    };
    return v;
}
}  // namespace

bool Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    // A folder opens as a stream on Linux and reads as nothing: a script of no lines.
    if (!in || std::filesystem::is_directory(path)) {
        error = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), error);
}

bool Script::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int32_t n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string frame;
        if (!(words >> frame)) continue;
        ScriptLine line;
        line.lineNumber = n;
        try {
            size_t used = 0;
            line.frame = std::stoll(frame, &used);
            if (used != frame.size() || line.frame < 0) throw std::invalid_argument(frame);
        } catch (const std::exception&) {
            error = "line " + std::to_string(n) + ": '" + frame + "' is not a frame number";
            return false;
        }
        words >> line.verb;
        for (std::string w; words >> w;) line.args.push_back(w);
        if (!checkVerb(line, error)) {
            error = "line " + std::to_string(n) + ": " + error;
            return false;
        }
        lines_.push_back(line);
    }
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
    if (line.verb == "tap" || line.verb == "play" || line.verb == "progress")
        return checkNumbers(line, error);
    if (line.verb == "swipe") return oneOf(line.args[0], {"+1", "-1", "1"});
    if (line.verb == "focus") return oneOf(line.args[0], {"lost", "gained"});
    if (line.verb == "network") return oneOf(line.args[0], {"change"});
    return true;
}

bool Script::checkNumbers(const ScriptLine& line, std::string& error) {
    // A touch's first number is its id: a whole number from 1 that the runner offsets.
    const size_t first = line.verb == "touch" ? 1 : 0;
    for (size_t i = first; i < line.args.size(); ++i) {
        double n = 0;
        const bool isId = line.verb == "touch" && i == first;
        if (!toNumber(line.args[i], n) ||
            (isId && (n < 1 || n > kMaxTouchId || n != std::trunc(n)))) {
            error = "'" + line.verb + "': bad number '" + line.args[i] + "'";
            return false;
        }
    }
    return true;
}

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

int64_t Script::lastFrame() const { return lines_.empty() ? -1 : lines_.back().frame; }
