/*
 * Combines the command line, the settings file, two environment variables and the install layout
 * into what engine::App starts with. loadSettings() has to succeed before make() is called, since
 * make() reads the ads and font entries from those settings.
 */
#include "app/LaunchOptions.h"

#include <cstdlib>

#include "code/GameSettings.h"

namespace {
// Data sits beside the binary once installed, and in the source and build trees before that.
std::string findDir(const char* envName, const std::filesystem::path& besideBinary,
                    const char* buildTreeDefault) {
    // A variable that is set wins with no check that the folder exists.
    if (const char* env = std::getenv(envName)) return env;
    if (std::filesystem::is_directory(besideBinary)) return besideBinary.string();
    return buildTreeDefault;
}
}  // namespace

bool LaunchOptions::loadSettings(const CommandLine& cmd, engine::Settings& settings) {
    GameSettings::addDefaults(settings);
    // Loading stops at the first failure and leaves the earlier steps applied, so the settings are
    // incomplete after false.
    if (!cmd.settingsFile.empty() && !settings.loadFile(cmd.settingsFile)) return false;
    for (auto& kv : cmd.overrides)
        if (!settings.applyOverride(kv)) return false;
    return true;
}

engine::App::Options LaunchOptions::make(const CommandLine& cmd, const engine::Settings& settings,
                                         const std::filesystem::path& exeDir,
                                         std::optional<Size> display) {
    engine::App::Options o;
    o.headless = cmd.headless;
    o.screenWidth = cmd.screenWidth;
    o.screenHeight = cmd.screenHeight;
    // When the display's size is unknown, the --screen size stays.
    if (cmd.fullscreen && !cmd.headless && display) {
        o.screenWidth = display->first;
        o.screenHeight = display->second;
    }
    // For a binary in /usr/bin this looks in /usr/bin/../share/vellamunt/assets.
    o.assetDir = findDir("VELLAMUNT_ASSETS", exeDir / "../share/vellamunt/assets", VM_ASSET_DIR);
    o.soundDir = findDir("VELLAMUNT_SOUNDS", exeDir / "../share/vellamunt/sounds", VM_SOUND_DIR);
    o.storeDir = cmd.storeDir;
    o.adsMode = settings.get("ads");
    o.fontPath = settings.get("font");
    o.fontBoldPath = settings.get("fontBold");
    return o;
}
