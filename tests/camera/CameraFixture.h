#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "code/GameClasses.h"
#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/library/Library.h"

// The real art and a real input system over a stage, with the root class's state fresh.
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Main::resetStatics();
        ASSERT_TRUE(library.loadFolder(VM_ASSET_DIR "/library"));
        GameClasses::registerAll(library);
        std::random_device rd;
        storeDir = std::filesystem::temp_directory_path() /
                   ("vellamunt-camera-" + std::to_string(rd()) + std::to_string(rd()));
        saved = engine::Services::get();
        auto& s = engine::Services::get();
        s = engine::Services{};
        s.stage = &stage;
        s.library = &library;
        s.input = &input;
        s.storeFolder = storeDir.string();
    }

    void TearDown() override {
        stage.removeChildren();
        main.reset();
        engine::Services::get() = saved;
        Main::resetStatics();
        std::filesystem::remove_all(storeDir);
    }

    // The root on the stage, as the app puts it there. The root measures the screen when it is
    // made; the geometry the test chose stays.
    Main& makeMain() {
        int32_t widthScale = Main::STAGEWIDTHScale, offset = Main::STAGEOFFSETTO0;
        main = std::make_shared<Main>();
        Main::STAGEWIDTHScale = widthScale;
        Main::STAGEOFFSETTO0 = offset;
        stage.addChild(main);
        return *main;
    }

    // Sets the screen geometry the way the root measures it.
    static void screen(int32_t widthScale) {
        Main::STAGEWIDTHScale = widthScale;
        Main::STAGEOFFSETTO0 = int32_t(-((widthScale - 700) / 2.0));
    }

    engine::Stage stage;
    engine::Library library;
    engine::InputSystem input{stage};
    std::shared_ptr<Main> main;
    std::filesystem::path storeDir;
    engine::Services saved;
};
