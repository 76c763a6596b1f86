#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/SharedState.h"

// The whole game at its title with the promotion feed in (every level open), for tests of what
// the player meets on the root's screens: real clicks, the sounds heard, the store written.
class GameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        game_.toTitle();
        GameHarness::putPanelOnline();
    }
    void run(const std::function<void()>& work) { game_.app().run(work); }
    // A real click on a button of one of the root's screens: "Select.playSelect".
    void press(const std::string& path) {
        ASSERT_TRUE(game_.click("root." + path)) << path << " is not on screen";
    }
    std::vector<std::string> screens() { return game_.screens(); }
    std::string top() { return game_.topScreen(); }
    // The symbols of the sounds playing now.
    std::vector<std::string> playing() {
        std::vector<std::string> names;
        for (auto& c : game_.app().sound().playing()) names.push_back(c.symbol);
        return names;
    }
    bool plays(const std::string& symbol) {
        for (auto& s : playing())
            if (s == symbol) return true;
        return false;
    }
    void hush() { game_.app().sound().stopAll(); }
    // Whether the next steps write the store: take it away first, then ask.
    std::filesystem::path storeFile() { return game_.storeDir() / "VellamuntProgress.json"; }
    void forgetStore() { std::filesystem::remove(storeFile()); }
    bool stored() { return std::filesystem::exists(storeFile()); }

    GameHarness game_;
};
