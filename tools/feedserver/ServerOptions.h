#pragma once
#include <optional>
#include <string>
#include <vector>

// The feed server's command line: --port N (0: any free port), --folder DIR (a feed of one's
// own instead of the sample), --help.
struct ServerOptions {
    static constexpr int kDefaultPort = 8470;

    int port = kDefaultPort;
    std::string folder;  // empty: the sample feed made at build time
    bool help = false;

    // Nullopt with `error` set for an unknown option, a missing value or a bad port.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    static const char* usage();
};
