// The three ways a run or a menu is interrupted: the pause screen, the silent pause while the
// app has no focus, and the exit popup of the back key. Each holds the countdown; it runs again
// only when the last of them has ended.
#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/display/Stage.h"
#include "engine/sound/SoundSystem.h"
#include "promo/BigAdContainerHolder_133.h"
#include "screens/MenuScreen.h"

using engine::Services;

// ---------------------------------------------------------------- platform steps

void Main::setFrameRate(double rate) {
    if (auto* s = Services::get().stage) s->frameRate = rate;
}

void Main::focusStage() {
    if (auto* s = Services::get().stage) s->setFocus(s);
}

void Main::stopAllSound() {
    if (auto* sound = Services::get().sound) sound->stopAll();
}

void Main::forcedRedraw() {
    // A synthetic click to the never-shown receiver, whose handler asks for the redraw.
    engine::MouseEvent click(engine::EventType::CLICK, 0, 0);
    click.bubbles = true;
    pausedRecipient->dispatchEvent(click);
}

void Main::uae() { Services::get().redrawRequested = true; }

void Main::releaseButtons(const std::shared_ptr<engine::MovieClip>& screen) {
    if (auto menu = std::dynamic_pointer_cast<MenuScreen>(screen)) menu->releaseButtons();
}

// ---------------------------------------------------------------- the pause screen

void Main::doPause() {
    if (!pauzaOn)
        openPause();
    else
        leavePause();
}

void Main::openPause() {
    addAds();
    pauzaOn = true;
    pauseTimer();
    pauseScreen = addStage("Pauza");
    if (soundOn) {
        stopMusic();
        stopAllSound();
    }
    forcedRedraw();
    playClick();
}

void Main::leavePause() {
    setFrameRate(game::kFrameRate);
    releaseButtons(pauseScreen);
    Save();
    pauzaOn = false;
    if (soundOn) {
        playMusic();
        restartEngineLoops();
    }
    focusStage();
    if (!exitScreenPop) resumeTimer();
    if (pauseScreen && pauseScreen->parent() == this) removeChild(pauseScreen.get());
    playClick();
}

// The pause screen's two ways out that leave the run: both end the pause and save first.
void Main::endPauseForExit() {
    pauzaOn = false;
    setFrameRate(game::kFrameRate);
    if (soundOn) playMusic();
    releaseButtons(pauseScreen);
    Save();
    resetLevel();
}

void Main::menubClicked() {
    endPauseForExit();
    selectLevel();
    switchMusic(true);
}

void Main::resetbClicked() {
    endPauseForExit();
    initiateGame(currentLevel);
}

// ---------------------------------------------------------------- focus

void Main::onDeactivate() {
    if (!stageFocus || pauzaOn) return;
    pauseTimer();
    stageFocus = false;
    pauzaOn = true;
    if (soundOn) {
        stopMusic();
        stopAllSound();
    }
    setFrameRate(0);
    forcedRedraw();
}

void Main::onActivate() {
    playClick();
    if (stageFocus || !pauzaOn) return;
    setFrameRate(game::kFrameRate);
    stageFocus = true;
    focusStage();
    pauzaOn = false;
    if (!exitScreenPop) resumeTimer();
    if (soundOn) {
        playMusic();
        restartEngineLoops();
    }
}

// ---------------------------------------------------------------- the exit popup

void Main::onBackBtn(engine::KeyboardEvent& e) {
    if (e.keyCode != engine::Keys::BACK) return;
    // The platform would leave the app, and the run's key handlers must not see it either.
    e.preventDefault();
    e.stopImmediatePropagation();
    // The promotion panel stands above every screen, where the popup could be neither seen nor
    // pressed: the back key closes the open panel first, as its close tab does.
    if (bigAdContainerOn && bigAdContainer)
        if (auto panel = bigAdContainer->child<BigAdContainerHolder_133>("container")) {
            engine::MouseEvent click(engine::EventType::CLICK, 0, 0);
            panel->Close(click);
            return;
        }
    if (exitScreenPop) return;
    pauseTimer();
    exitScreenPop = true;
    exitScreen = addStage("ExitPopup");
    focusStage();
    forcedRedraw();
}

void Main::yesBtnClicked() {
    releaseButtons(exitScreen);
    if (soundOn) stopAllSound();
    Services::get().exitRequested = true;
}

void Main::noBtnClicked() {
    setFrameRate(game::kFrameRate);
    exitScreenPop = false;
    if (!pauzaOn) resumeTimer();
    releaseButtons(exitScreen);
    if (exitScreen && exitScreen->parent() == this) removeChild(exitScreen.get());
    focusStage();
}
