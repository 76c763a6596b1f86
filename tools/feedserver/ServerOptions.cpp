/*
 * Turns the command line into options in one pass from left to right, stopping at the first error.
 * Options not given keep their defaults, and a repeated one takes its last value.
 */
#include "ServerOptions.h"

#include <charconv>

namespace {

std::optional<int> portNumber(const std::string& text) {
    int port = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be used up: "80x" parses as 80 but stops early and is refused. Empty
    // text and numbers too large for an int fail through `ec`, while "-1" parses and falls to the
    // range check.
    if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after a help option, so a bad argument later in the line still
            // yields an error instead of the help.
            options.help = true;
            continue;
        }
        if (arg != "--port" && arg != "--folder") {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 == args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, so "--folder --port"
        // names a folder called "--port". The check above keeps this index in range.
        const std::string& value = args[++i];
        if (arg == "--folder") {
            options.folder = value;
        } else if (auto port = portNumber(value)) {
            options.port = *port;
        } else {
            error = "the port must be a number from 0 to 65535, not '" + value + "'";
            return std::nullopt;
        }
    }
    return options;
}

const char* ServerOptions::usage() {
    return "usage: vm_feedserver [--port N] [--folder DIR]\n"
           "  Serves a promotion feed at /reclm/mobilegames.xml and its pictures on 127.0.0.1.\n"
           "  --port N      the port (default 8470); 0 picks a free one\n"
           "  --folder DIR  serve DIR/reclm/mobilegames.xml and the files under DIR instead of\n"
           "                the sample feed; {{server}} in the feed becomes the server's address\n"
           "  The address it serves at is printed on the first line of the output.\n";
}
