#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "code/GameClasses.h"
#include "engine/app/Services.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/library/Library.h"
#include "harness/BareRoot.h"
#include "harness/GameHarness.h"
#include "root/SharedState.h"

// The real art and a real input system over a stage, with the root class's state fresh.
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::resetShared();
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
        root_.reset();
        engine::Services::get() = saved;
        GameHarness::resetShared();
        std::filesystem::remove_all(storeDir);
    }

    // The root on the stage, as the app puts it there. The root measures the screen when it is
    // made; the geometry the test chose stays.
    BareRoot& makeRoot() {
        int32_t widthScale = SharedState::STAGEWIDTHScale, offset = SharedState::STAGEOFFSETTO0;
        root_ = std::make_unique<BareRoot>();
        SharedState::STAGEWIDTHScale = widthScale;
        SharedState::STAGEOFFSETTO0 = offset;
        stage.addChild(root_->clip());
        return *root_;
    }

    // Sets the screen geometry the way the root measures it.
    static void screen(int32_t widthScale) {
        SharedState::STAGEWIDTHScale = widthScale;
        SharedState::STAGEOFFSETTO0 = int32_t(-((widthScale - 700) / 2.0));
    }

    engine::Stage stage;
    engine::Library library;
    engine::InputSystem input{stage};
    std::unique_ptr<BareRoot> root_;
    std::filesystem::path storeDir;
    engine::Services saved;
};
