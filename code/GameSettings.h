#pragma once

namespace engine {
class Settings;
}

// The game's settings and their defaults: the servers, store links, social page, ad-unit
// identifiers, device type and the fonts.
class GameSettings {
public:
    static void addDefaults(engine::Settings& settings);
};
