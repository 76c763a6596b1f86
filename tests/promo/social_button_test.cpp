// The social page button on the real selection screens of the running game: what a click
// does, whatever the root's focus flag, and the clean-up of the buttons of screens already left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/facebookBtn_9.h"
#include "root/SharedState.h"

namespace {

const std::string kPage = "https://social.example/vellamunt-games";

GameHarness::Config withSocialPage() {
    GameHarness::Config config;
    config.settings = {"socialPage=" + kPage};
    return config;
}

std::vector<std::string> playingSounds(GameHarness& game) {
    std::vector<std::string> names;
    for (auto& channel : game.app().sound().playing()) names.push_back(channel.symbol);
    return names;
}

bool hasHandlers(const facebookBtn_9& button) {
    return button.hasEventListener(engine::EventType::CLICK) ||
           button.hasEventListener(engine::EventType::REMOVED_FROM_STAGE);
}

// Shows a selection screen the way the root does, and gives its button.
std::shared_ptr<facebookBtn_9> showScreen(GameHarness& game, bool levels) {
    game.app().run([&] {
        game.clearScreens();
        game.show(levels ? GameHarness::Screen::SelectLevel : GameHarness::Screen::Select);
    });
    game.frames(1);
    auto* button = game.find(levels ? "root.SelectLevel.facebook_btn" : "root.Select.facebook_btn");
    auto typed = dynamic_cast<facebookBtn_9*>(button);
    EXPECT_TRUE(typed) << "the selection screen has no social page button";
    return typed ? std::static_pointer_cast<facebookBtn_9>(typed->shared_from_this()) : nullptr;
}

TEST(SocialButton, OneClickOpensThePageOnceWhateverTheRootsFocus) {
    GameHarness game(withSocialPage());
    game.toTitle();
    // Back and forth between the two screens: each showing brings its own button, and the way
    // out of a screen leaves the old one without handlers.
    std::vector<std::shared_ptr<facebookBtn_9>> buttons;
    for (int showing = 0; showing < 4; ++showing) {
        buttons.push_back(showScreen(game, showing % 2 == 1));
        ASSERT_TRUE(buttons.back());
    }
    for (size_t i = 0; i + 1 < buttons.size(); ++i) EXPECT_FALSE(hasHandlers(*buttons[i]));
    const auto& button = *buttons.back();
    EXPECT_TRUE(button.buttonMode);

    game.app().sound().stopAll();
    ASSERT_TRUE(game.app().clickCentreOf(button));
    EXPECT_EQ(game.app().urls().opened(), std::vector<std::string>{kPage});
    EXPECT_TRUE(playingSounds(game).empty());
    // What the root's own buttons play, the same check would hear.
    game.app().run([] { SharedState::playClick(); });
    EXPECT_FALSE(playingSounds(game).empty());

    // The button does not ask the root whether it has focus, as the root's own buttons do...
    game.stageFocus() = false;
    game.app().sound().stopAll();
    ASSERT_TRUE(game.app().clickCentreOf(button));
    EXPECT_EQ(game.app().urls().opened(), (std::vector<std::string>{kPage, kPage}));
    EXPECT_TRUE(playingSounds(game).empty());
    // ...but an app in the background gets no click at all.
    game.stageFocus() = true;
    game.app().activate(false);
    ASSERT_TRUE(game.app().clickCentreOf(button));
    EXPECT_EQ(game.app().urls().opened().size(), 2u);
}

TEST(SocialButton, TakingTheButtonOffAloneCleansUpToo) {
    GameHarness game(withSocialPage());
    game.toTitle();
    auto button = showScreen(game, false);
    ASSERT_TRUE(button);
    ASSERT_TRUE(hasHandlers(*button));
    game.app().run([&] { button->parent()->removeChild(button.get()); });
    EXPECT_FALSE(hasHandlers(*button));
    EXPECT_TRUE(button->buttonMode);
}

}  // namespace
