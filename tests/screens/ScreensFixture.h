#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/display/MovieClip.h"
#include "engine/input/InputSystem.h"
#include "engine/library/Library.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"
#include "engine/tween/Tween.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "screens/Select.h"
#include "screens/SelectLevel.h"
#include "screens/levelBtn_30.h"

// A root that records the levels it is asked to start and, as the game's root does, takes
// every screen away first.
class FakeRoot : public engine::MovieClip, public GameRoot {
public:
    void playGame(double level) override {
        played.push_back(level);
        removeChildren();
    }
    // The menus' buttons, which these screens hold too, lead nowhere here.
    void buttonClick(engine::Event&) override {}
    void buttonClickNoInternet(engine::Event&) override {}
    void doPause() override {}
    void onSwipeSound(engine::GestureEvent&) override {}
    std::vector<double> played;
};

// The selection screens on the headless app and its virtual clock, made from a small art
// library of just their parts, under a fake root, with the library sounds recorded.
class ScreensFixture : public ::testing::Test {
protected:
    // "symbol@volume" to how many plays.
    using Sounds = std::map<std::string, int32_t>;

    void SetUp() override {
        SharedState::resetShared();
        engine::App::Options o;
        o.headless = true;
        o.assetDir = VM_SCREENS_ART;
        o.soundDir = VM_SOUND_DIR;
        app_ = std::make_unique<engine::App>(o, engine::Settings{});
        registerScreens(app_->library());
        SharedState::pretMasini = {1, 4, 7, 11, 15};
        SharedState::soundOn = true;
        SharedState::btnSnd = app_->sound().library().get("ButtonS");
        root_ = std::make_shared<FakeRoot>();
        root_->selectableCar = 5;
        root_->selectableLevel = 18;
        root_->ownedCars = {1, 0, 0, 0, 0};
        app_->run([&] { app_->stage().addChild(root_); });
    }

    void TearDown() override {
        root_.reset();
        app_.reset();
        SharedState::resetShared();
    }

    static void registerScreens(engine::Library& library) {
        library.registerClass("Select", [] { return std::make_shared<Select>(); });
        library.registerClass("SelectLevel", [] { return std::make_shared<SelectLevel>(); });
        library.registerClass("levelBtn_30", [] { return std::make_shared<levelBtn_30>(); });
    }

    // Made and laid on the root in one step, as the root opens a screen; its first frame runs
    // right after.
    template <class T>
    std::shared_ptr<T> open(const std::string& symbol) {
        std::shared_ptr<T> screen;
        app_->run([&] {
            screen = app_->library().createAs<T>(symbol);
            root_->addChild(screen);
        });
        return screen;
    }
    std::shared_ptr<Select> openSelect(double car, double selectable) {
        SharedState::currentCar = car;
        root_->selectableCar = selectable;
        return open<Select>("Select");
    }
    std::shared_ptr<SelectLevel> openLevels(double level, double selectable) {
        SharedState::currentLevel = level;
        root_->selectableLevel = selectable;
        return open<SelectLevel>("SelectLevel");
    }
    void close() {
        app_->run([&] { root_->removeChildren(); });
    }

    static int64_t now() { return engine::Clock::now(); }
    // Frames until the clock has reached `ms`: the first frame at or after it.
    void at(int64_t ms) {
        while (now() < ms) app_->tick();
    }
    // The time of the first frame at or after `ms`.
    static int64_t frameAtOrAfter(int64_t ms) {
        int64_t n = 0;
        while (n * 1000 / 30 < ms) ++n;
        return n * 1000 / 30;
    }

    void press(const engine::DisplayObject& obj) {
        ASSERT_TRUE(app_->clickCentreOf(obj)) << obj.name << " shows nothing";
    }
    void swipe(int32_t offsetX) {
        app_->run([&] { EXPECT_TRUE(app_->input().swipe(offsetX)) << "not in gesture mode"; });
    }

    // What started playing during `work`.
    Sounds heard(const std::function<void()>& work) {
        auto before = playing();
        work();
        auto after = playing();
        for (auto& [key, n] : before) after[key] -= n;
        std::erase_if(after, [](auto& kv) { return kv.second <= 0; });
        return after;
    }
    Sounds playing() {
        Sounds counts;
        for (auto& c : app_->sound().playing()) {
            char volume[16];
            std::snprintf(volume, sizeof volume, "%g", c.volume);
            ++counts[c.symbol + "@" + volume];
        }
        return counts;
    }
    static Sounds stepSounds() { return {{"Chain@0.3", 1}, {"ButtonS@1", 1}}; }

    // Angles as a clip reads them back.
    static double reduced(double degrees) {
        auto probe = std::make_shared<engine::DisplayObject>();
        probe->setRotation(degrees);
        return probe->rotation();
    }
    static void expectAngle(double actual, double wanted, const std::string& what) {
        EXPECT_NEAR(reduced(actual - wanted), 0, 1e-6)
            << what << ": " << actual << " vs " << wanted;
    }

    std::unique_ptr<engine::App> app_;
    std::shared_ptr<FakeRoot> root_;
};
