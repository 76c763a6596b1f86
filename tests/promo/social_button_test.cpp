// The social page button in the running game: what a click does, whatever the app's focus,
// and the clean-up of the buttons of screens already left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Shape.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "promo/facebookBtn_9.h"
#include "root/SharedState.h"
#include "support/GameHarness.h"

namespace {

const std::string kPage = "https://social.example/vellamunt-games";

std::vector<std::string> playingSounds(GameHarness& game) {
    std::vector<std::string> names;
    for (auto& channel : game.app().sound().playing()) names.push_back(channel.symbol);
    return names;
}

// A selection screen's stand-in: a clip holding a social page button, drawn as a square.
struct Screen {
    std::shared_ptr<engine::MovieClip> clip = std::make_shared<engine::MovieClip>();
    std::shared_ptr<facebookBtn_9> button = std::make_shared<facebookBtn_9>();

    Screen() {
        button->name = "facebook_btn";
        button->x = button->y = 200;
        auto drawing = std::make_shared<engine::Shape>();
        drawing->graphics.beginFill(0x3355aa);
        drawing->graphics.drawRect(0, 0, 60, 60);
        button->addChild(drawing);
        clip->addChild(button);
    }
};

GameHarness::Config withSocialPage() {
    GameHarness::Config config;
    config.settings = {"socialPage=" + kPage};
    return config;
}

bool hasHandlers(const facebookBtn_9& button) {
    return button.hasEventListener(engine::EventType::CLICK) ||
           button.hasEventListener(engine::EventType::REMOVED_FROM_STAGE);
}

TEST(SocialButton, OneClickOpensThePageOnceWhateverTheFocus) {
    GameHarness game(withSocialPage());
    game.toTitle();
    std::vector<Screen> shown;
    // Back and forth between screens: each showing brings its own button, and the root's way
    // out of a screen (all its children taken off) leaves the old one without handlers.
    for (int showing = 0; showing < 4; ++showing) {
        if (!shown.empty()) game.app().run([&] { game.main().removeAllChilds(game.main()); });
        shown.emplace_back();
        game.app().run([&] { game.main().addChild(shown.back().clip); });
        game.frames(1);
    }
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_FALSE(hasHandlers(*shown[i].button));
    const auto& button = *shown.back().button;
    EXPECT_TRUE(button.buttonMode);

    const auto soundsBefore = playingSounds(game);
    ASSERT_TRUE(game.app().clickCentreOf(button));
    EXPECT_EQ(game.app().urls().opened(), std::vector<std::string>{kPage});
    EXPECT_EQ(playingSounds(game), soundsBefore);
    // What the root's own buttons play, the same check would see.
    game.app().run([] { SharedState::playClick(); });
    EXPECT_NE(playingSounds(game), soundsBefore);

    // The app loses its focus (the root pauses): the button answers all the same.
    game.app().activate(false);
    ASSERT_TRUE(game.app().clickCentreOf(button));
    EXPECT_EQ(game.app().urls().opened(), (std::vector<std::string>{kPage, kPage}));
    EXPECT_EQ(playingSounds(game).size(), 0u);
}

TEST(SocialButton, TakingTheButtonOffAloneCleansUpToo) {
    GameHarness game(withSocialPage());
    game.toTitle();
    Screen screen;
    game.app().run([&] { game.main().addChild(screen.clip); });
    game.frames(1);
    ASSERT_TRUE(hasHandlers(*screen.button));
    game.app().run([&] { screen.clip->removeChild(screen.button.get()); });
    EXPECT_FALSE(hasHandlers(*screen.button));
    EXPECT_TRUE(screen.button->buttonMode);
}

}  // namespace
