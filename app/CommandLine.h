#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the command line asked for.
struct CommandLine {
    bool headless = false;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
    int32_t screenWidth = 1280;
    int32_t screenHeight = 720;
    int64_t frames = -1;  // headless: -1 runs until the script quits (or 300 frames without one)
    std::string script;
    std::string dump;
    std::string screenshot;
    std::string storeDir;
    std::string settingsFile;
    std::vector<std::string> overrides;  // --set KEY=VALUE, in order
    std::string error;                   // non-empty: the command line was not understood

    static CommandLine parse(int argc, char** argv);
    static std::string usage();
};
