#include "app/CommandLine.h"

#include <charconv>

namespace {
bool parseSize(const std::string& text, int32_t& w, int32_t& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    return a.ec == std::errc() && a.ptr == text.data() + x && b.ec == std::errc() &&
           b.ptr == text.data() + text.size() && w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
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
            if (value(v) && !parseSize(v, c.screenWidth, c.screenHeight))
                c.error = "--screen takes WIDTHxHEIGHT, for example 1280x720";
        } else if (a == "--frames") {
            if (value(v)) {
                auto r = std::from_chars(v.data(), v.data() + v.size(), c.frames);
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || c.frames < 0)
                    c.error = "--frames takes a whole number of frames";
            }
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
        if (!c.error.empty()) break;
    }
    return c;
}

std::string CommandLine::usage() {
    return "usage: vellamunt [options]\n"
           "  --screen WxH        window size in pixels (default 1280x720)\n"
           "  --fullscreen        full screen\n"
           "  --store DIR         folder of the saved progress (default: the user data folder)\n"
           "  --settings FILE     settings file (KEY=VALUE lines)\n"
           "  --set KEY=VALUE     a setting: feedServer, scorePortal, socialPage, publisherName,\n"
           "                      appStoreHost, developerName, deviceType, ads, ...\n"
           "  --headless          no window, no audio device, virtual clock, as fast as it runs\n"
           "  --frames N          headless: run N frames\n"
           "  --script FILE       headless: timed input, lines 'FRAME VERB ARGS'\n"
           "  --dump FILE         headless: JSON state of the last frame\n"
           "  --screenshot FILE   headless: PNG of the last frame\n"
           "  --help, --version\n";
}
