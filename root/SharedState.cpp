/*
 * Holds the storage of the app-wide state and its one reset. Static storage begins as zeros, nulls
 * and empty strings, so the real start values (a 700 by 525 stage, for one) exist only after
 * resetShared has run.
 */
#include "root/SharedState.h"

#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "root/GameConstants.h"

std::string SharedState::TYPE_DEVICE;
std::string SharedState::TYPE_CATEGORY;
int32_t SharedState::STAGEWIDTH;
int32_t SharedState::STAGEHEIGHT;
int32_t SharedState::STAGEWIDTHScale;
int32_t SharedState::STAGEOFFSETTO0;
int32_t SharedState::STAGEHEIGHTScale;
double SharedState::levelContainerWidth;
double SharedState::levelContainerHeight;
double SharedState::currentLevel;
double SharedState::currentCar;
std::vector<double> SharedState::pretMasini;
bool SharedState::soundOn;
std::shared_ptr<engine::Sound> SharedState::btnSnd;
std::shared_ptr<engine::SoundChannel> SharedState::btnCh;
bool SharedState::isUp, SharedState::isDown, SharedState::isLeft, SharedState::isRight;
bool SharedState::gameStarted;
bool SharedState::useAccelerometer;
bool SharedState::controlTypeAccelerometer;
double SharedState::tilt;
bool SharedState::pauzaOn, SharedState::exitScreenPop;
std::shared_ptr<engine::MovieClip> SharedState::bigAdContainer;
bool SharedState::bigAdContainerOn;

// A new shared field needs a line here too, or its value survives a reset.
void SharedState::resetShared() {
    TYPE_DEVICE = ANDROID_DEVICE;
    TYPE_CATEGORY = CATEGORY_2;
    STAGEWIDTH = game::kDesignWidth;
    STAGEHEIGHT = game::kDesignHeight;
    STAGEWIDTHScale = game::kDesignWidth;
    STAGEOFFSETTO0 = 0;
    STAGEHEIGHTScale = game::kDesignHeight;
    levelContainerWidth = 6580;
    levelContainerHeight = 350;
    // NaN marks a level not chosen yet. It compares false with every number, itself included, so
    // test it with std::isnan and not with ==.
    currentLevel = NaN;
    currentCar = NaN;
    pretMasini.clear();
    soundOn = false;
    btnSnd.reset();
    btnCh.reset();
    isUp = isDown = isLeft = isRight = false;
    gameStarted = false;
    useAccelerometer = false;
    controlTypeAccelerometer = false;
    tilt = 0;
    pauzaOn = exitScreenPop = false;
    bigAdContainer.reset();
    bigAdContainerOn = false;
}

void SharedState::playClick() {
    // btnCh changes only when a click really plays; with sound off it keeps the channel of the
    // click before.
    if (soundOn && btnSnd) btnCh = btnSnd->play(0, 0, game::kClickVolume);
}
