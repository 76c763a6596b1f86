/*
 * Turns the argument list into a CommandLine record and builds the help text. parse walks the
 * arguments once from left to right and puts the first problem it meets into `error` as text; it
 * neither prints nor exits, so a caller has to test `error` before using the other fields. The
 * rule that ties some options to --headless is checked after the walk, when the order typed no
 * longer matters. usage lists the settings from the game's own defaults, so a default added there
 * appears in the help too.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "app/Script.h"
#include "code/GameSettings.h"
#include "engine/app/Settings.h"

namespace {
constexpr int32_t kMinSide = 16;
constexpr int32_t kMaxSide = 16384;

// Splits at the first 'x' and needs each number to fill its part completely: "1280x720" gives 1280
// and 720, while "1280x720x2" fails because the second number stops before the end. The outputs
// may already be overwritten when this returns false, as with "8x720".
bool parseSize(const std::string& text, int32_t& w, int32_t& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    return a.ec == std::errc() && a.ptr == text.data() + x && b.ec == std::errc() &&
           b.ptr == text.data() + text.size() && w >= kMinSide && h >= kMinSide && w <= kMaxSide &&
           h <= kMaxSide;
}

// Zero is a valid count, so "not given" has to stay negative: headlessOnly and HeadlessRunner::run
// both tell it by the sign.
bool parseFrames(const std::string& text, int64_t& frames) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), frames);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && frames >= 0 &&
           frames <= Script::kMaxFrame;
}

// Options that only make sense with no window: the first one given, or "".
std::string headlessOnly(const CommandLine& c) {
    // The fixed order of these tests decides, not the order typed: `--dump d --frames 5` reports
    // --frames.
    if (!c.script.empty()) return "--script";
    if (c.frames >= 0) return "--frames";
    if (!c.dump.empty()) return "--dump";
    if (!c.screenshot.empty()) return "--screenshot";
    return "";
}
}  // namespace

CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                c.error = a + " needs a value";
                return false;
            }
            // Moves the loop's own index on, so the value is not read as an option next. Whatever
            // follows is taken, even text that starts with dashes.
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            c.headless = true;
        else if (a == "--fullscreen")
            c.fullscreen = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--version")
            c.version = true;
        else if (a == "--screen") {
            // When the value is absent, value() has set `error` already, and && keeps that message
            // from being replaced.
            if (value(v) && !parseSize(v, c.screenWidth, c.screenHeight))
                c.error = "--screen takes WIDTHxHEIGHT from " + std::to_string(kMinSide) + "x" +
                          std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) + "x" +
                          std::to_string(kMaxSide) + ", for example 1280x720";
        } else if (a == "--frames") {
            if (value(v) && !parseFrames(v, c.frames))
                c.error = "--frames takes a whole number of frames from 0 to " +
                          std::to_string(Script::kMaxFrame);
        } else if (a == "--script")
            value(c.script);
        else if (a == "--dump")
            value(c.dump);
        else if (a == "--screenshot")
            value(c.screenshot);
        else if (a == "--store")
            value(c.storeDir);
        else if (a == "--settings")
            value(c.settingsFile);
        else if (a == "--set") {
            if (value(v)) c.overrides.push_back(v);
        } else
            c.error = "unknown option " + a;
        // Ends at the first error, which also covers the branches above that ignore value()'s
        // result.
        if (!c.error.empty()) break;
    }
    // Checked after the loop so that --headless may follow the options that need it.
    if (c.error.empty() && !c.headless && !c.help && !c.version && !headlessOnly(c).empty())
        c.error = headlessOnly(c) + " works only with --headless";
    return c;
}

std::string CommandLine::usage() {
    std::string text =
        "usage: vellamunt [options]\n"
        "  --screen WxH        window size in pixels (default 1280x720)\n"
        "  --fullscreen        full screen, laid out for the display's size\n"
        "  --store DIR         folder of the saved progress (default: the user data folder;\n"
        "                      headless: a fresh empty one of the run's own, removed at exit)\n"
        "  --settings FILE     settings file (KEY=VALUE lines, '#' comments)\n"
        "  --set KEY=VALUE     one setting, after the file; the settings and their defaults:\n";
    engine::Settings settings;
    GameSettings::addDefaults(settings);
    for (const auto& [key, value] : settings.all()) {
        text += "                        " + key + "=" + value;
        const std::vector<std::string> choices = settings.choicesOf(key);
        // Two choices a and b come out as "  (a | b)"; with none, the line ends after the value.
        for (size_t i = 0; i < choices.size(); ++i) text += (i == 0 ? "  (" : " | ") + choices[i];
        text += choices.empty() ? "\n" : ")\n";
    }
    text +=
        "  --headless          no window, no audio device, virtual clock, as fast as it runs\n"
        "  --frames N          headless: run N frames\n"
        "  --script FILE       headless: timed input, lines 'FRAME VERB ARGS'\n"
        "  --dump FILE         headless: JSON state of the last frame\n"
        "  --screenshot FILE   headless: PNG of the last frame\n"
        "  --help, --version\n";
    return text;
}
