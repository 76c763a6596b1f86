// Class-wide state of the root, with its start values.
#include "code/Main.h"

// Holds the definitions of Main's static members and the one routine that gives them their start
// values. Until resetStatics runs, the numbers are plain zeros and the pointers null, so it has to
// run before code that relies on these values.
std::string Main::gameName;
double Main::levelContainerWidth;
double Main::levelContainerHeight;
bool Main::useAccelerometer;
bool Main::controlTypeAccelerometer;
double Main::tilt;
double Main::rescaleRatio;
double Main::bgDifference;
bool Main::gameOver, Main::levelPass, Main::fall, Main::pauzaOn, Main::exitScreenPop;
bool Main::gameStartedLast;
double Main::fallNr, Main::stars;
int32_t Main::dieTime;
std::shared_ptr<Bike> Main::masina;
std::shared_ptr<engine::MovieClip> Main::interfata;
std::vector<b2Body*> Main::dinamicObjects;
std::shared_ptr<custom_contact_listener> Main::contact_listener;
std::shared_ptr<engine::Shape> Main::pausedRecipient;
std::vector<std::vector<b2Body*>> Main::boxes_bodies;
std::vector<std::string> Main::textArray;
double Main::at;

void Main::resetStatics() {
    resetShared();
    gameName = "Vellamunt";
    levelContainerWidth = 6580;
    levelContainerHeight = 350;
    useAccelerometer = false;
    controlTypeAccelerometer = false;
    tilt = 0;
    rescaleRatio = 0;
    bgDifference = 0;
    gameOver = levelPass = fall = pauzaOn = exitScreenPop = false;
    gameStartedLast = false;
    // NaN marks a value not yet set: every ordered comparison with it is false, so a test such as
    // stars > 0 fails.
    fallNr = NaN;
    stars = NaN;
    dieTime = 0;
    masina.reset();
    interfata.reset();
    // This empties only the list of pointers; the bodies themselves are not destroyed here.
    dinamicObjects.clear();
    contact_listener.reset();
    // It must never be null, because forcedRedraw dispatches through it unchecked.
    pausedRecipient = std::make_shared<engine::Shape>();
    boxes_bodies.clear();
    textArray = {"Impressive",       "Nice",      "Excelent", "Good", "LOL",
                 "You are the best", "Well done", "Awesome"};
    at = NaN;
}
