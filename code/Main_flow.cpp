// The screens of the menus, the one click handler of their buttons and the store link.
#include <iostream>
#include <map>

#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/app/Settings.h"
#include "engine/display/TextField.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "root/TruckTable.h"

using engine::Services;

// The screens hook their own buttons (screens/MenuScreen), and each button's name picks what
// buttonClick does.

// ---------------------------------------------------------------- openers

void Main::showInstructions() { instructionScreen = addStage("Instructions"); }

// selectableCar counts the trucks open so far from 1, while pretMasini is indexed from 0, so the
// count is itself the index of the next truck. With one truck open, entry 1 is read: the level the
// second truck asks for.
bool Main::truckUnlockDue() const {
    // pretMasini is empty until initiateOnce fills it; this test keeps the read below inside the
    // table.
    if (!(selectableCar < double(pretMasini.size()))) return false;
    return selectableCar < TruckTable::kCount &&
           selectableLevel >= pretMasini[size_t(selectableCar)];
}

void Main::showSelect() {
    addAds();
    // One opening unlocks one truck at most, and the new one becomes the chosen one: selectableCar
    // goes from 1 to 2 and currentCar, counted from 0, becomes 1. Both are set before the screen
    // is made.
    if (truckUnlockDue()) {
        selectableCar += 1;
        currentCar = selectableCar - 1;
    }
    selectScreen = addStage("Select");
}

void Main::selectLevel() { selectLevelScreen = addStage("SelectLevel"); }

void Main::showOptions() { optionsScreen = addStage("Options"); }

// ---------------------------------------------------------------- the buttons

void Main::buttonClick(engine::Event& e) {
    // Without stage focus a click is dropped whole, before even its sound.
    if (!stageFocus) return;
    playClick();
    auto* button = dynamic_cast<engine::DisplayObject*>(e.currentTarget);
    if (!button) return;
    using Action = void (Main::*)();
    // Built once, at the first click that gets here. The keys must match the buttons' instance
    // names exactly.
    static const std::map<std::string, Action> kActions = {
        {"playTitle", &Main::playTitleClicked},
        {"options", &Main::showOptions},
        {"instructionsSound", &Main::instructionsSoundClicked},
        {"backOptions", &Main::backOptionsClicked},
        {"instructionsBtn", &Main::instructionsBtnClicked},
        {"playInstr", &Main::playInstrClicked},
        {"backInstr", &Main::backInstrClicked},
        {"playSelect", &Main::playSelectClicked},
        {"backSelect", &Main::backSelectClicked},
        {"playSelectLvl", &Main::playSelectLvlClicked},
        {"backSelectLvl", &Main::backSelectLvlClicked},
        {"nextLevel", &Main::nextLevelClicked},
        {"reset", &Main::resetClicked},
        {"playAgain", &Main::playAgainClicked},
        {"restart", &Main::restartClicked},
        {"menub", &Main::menubClicked},
        {"resetb", &Main::resetbClicked},
        {"yesBtn", &Main::yesBtnClicked},
        {"noBtn", &Main::noBtnClicked},
        {"moreg", &Main::openStoreLink},
    };
    auto it = kActions.find(button->name);
    // A name missing from the table gets the click sound and nothing more.
    if (it != kActions.end()) (this->*(it->second))();
}

void Main::playTitleClicked() {
    removeAllChilds(*this);
    // firstTimePlay stays 1 until initiateEveryTime clears it, so the instructions come up here
    // until then.
    if (firstTimePlay == 1)
        showInstructions();
    else
        showSelect();
}

void Main::instructionsSoundClicked() {
    pSound();
    // The frame is picked after pSound has run, so it shows the setting as it now stands: 1 for
    // on, 2 for off.
    if (optionsScreen)
        if (auto toggle = optionsScreen->child<engine::MovieClip>("instructionsSound"))
            toggle->gotoAndStop(soundOn ? 1 : 2);
    Save();
}

void Main::backOptionsClicked() {
    // optionsScreen still points to the clip once it is closed, so the parent check keeps a second
    // call from removing it again.
    if (optionsScreen && optionsScreen->parent() == this) removeChild(optionsScreen.get());
}

void Main::instructionsBtnClicked() {
    removeAllChilds(*this);
    showInstructions();
}

void Main::playInstrClicked() {
    removeAllChilds(*this);
    showSelect();
}

void Main::backInstrClicked() {
    Save();
    removeAllChilds(*this);
    // With true, initiateOnce would run again and the one-time listeners would be hooked anew.
    showTitle(false);
}

void Main::playSelectClicked() {
    Save();
    removeAllChilds(*this);
    selectLevel();
}

void Main::backSelectClicked() {
    removeAllChilds(*this);
    if (firstTimePlay == 1)
        showInstructions();
    else
        showTitle(false);
}

void Main::playSelectLvlClicked() { playGame(currentLevel); }

void Main::backSelectLvlClicked() {
    removeAllChilds(*this);
    showSelect();
}

void Main::nextLevelClicked() {
    removeAllChilds(*this);
    // On the last level the number stays put, so that level is played again.
    if (currentLevel < totalLevels) currentLevel += 1;
    // The raised currentLevel is kept while the player passes through the truck selection, where
    // showSelect repeats this check and grants the truck.
    if (truckUnlockDue())
        showSelect();
    else
        initiateGame(currentLevel);
}

void Main::resetClicked() {
    stopEngineLoops();
    resetLevel();
    initiateGame(currentLevel);
}

void Main::playAgainClicked() {
    Save();
    removeAllChilds(*this);
    // showTitle starts the music when sound is on, so whatever still plays is stopped first.
    if (soundOn) {
        stopMusic();
        stopAllSound();
    }
    showTitle(false);
}

void Main::restartClicked() {
    removeAllChilds(*this);
    showSelect();
}

void Main::openStoreLink() {
    auto* settings = Services::get().settings;
    auto* urls = Services::get().urls;
    if (!settings || !urls) return;
    // Any device type other than the Android one takes the second form.
    std::string address = TYPE_DEVICE == ANDROID_DEVICE
                              ? "market://search?q=pub:" + settings->get("publisherName")
                              : "itms-apps://" + settings->get("appStoreHost") + "/apps/" +
                                    settings->get("developerName");
    urls->open(address);
}

void Main::buttonClickNoInternet(engine::Event&) {
    releaseButtons(nointernetscreen);
    removeAllChilds(*this);
    showSelect();
}
