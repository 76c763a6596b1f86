// Class-wide state of the root, with its start values.
#include "code/Main.h"

std::string Main::TYPE_DEVICE;
std::string Main::TYPE_CATEGORY;
std::string Main::gameName;
int32_t Main::STAGEWIDTH;
int32_t Main::STAGEHEIGHT;
double Main::levelContainerWidth;
double Main::levelContainerHeight;
bool Main::useAccelerometer;
bool Main::controlTypeAccelerometer;
double Main::tilt;
std::vector<double> Main::pretMasini;
int32_t Main::STAGEWIDTHScale;
int32_t Main::STAGEOFFSETTO0;
int32_t Main::STAGEHEIGHTScale;
double Main::rescaleRatio;
double Main::bgDifference;
double Main::currentLevel;
double Main::currentCar;
bool Main::soundOn;
std::shared_ptr<engine::Sound> Main::btnSnd;
std::shared_ptr<engine::SoundChannel> Main::btnCh;
bool Main::gameOver, Main::levelPass, Main::fall, Main::pauzaOn, Main::exitScreenPop,
    Main::bigAdContainerOn;
bool Main::gameStarted, Main::gameStartedLast;
double Main::fallNr, Main::stars;
int32_t Main::dieTime;
bool Main::isUp, Main::isDown, Main::isLeft, Main::isRight;
std::shared_ptr<Bike> Main::masina;
std::shared_ptr<engine::MovieClip> Main::interfata;
std::vector<b2Body*> Main::dinamicObjects;
std::shared_ptr<custom_contact_listener> Main::contact_listener;
std::shared_ptr<engine::MovieClip> Main::bigAdContainer;
std::shared_ptr<engine::Shape> Main::pausedRecipient;
std::vector<std::vector<b2Body*>> Main::boxes_bodies;
std::vector<std::string> Main::textArray;
double Main::at;

void Main::resetStatics() {
    TYPE_DEVICE = ANDROID_DEVICE;
    TYPE_CATEGORY = CATEGORY_2;
    gameName = "Vellamunt";
    STAGEWIDTH = 700;
    STAGEHEIGHT = 525;
    levelContainerWidth = 6580;
    levelContainerHeight = 350;
    useAccelerometer = false;
    controlTypeAccelerometer = false;
    tilt = 0;
    pretMasini.clear();
    STAGEWIDTHScale = 700;
    STAGEOFFSETTO0 = 0;
    STAGEHEIGHTScale = 525;
    rescaleRatio = 0;
    bgDifference = 0;
    currentLevel = NaN;
    currentCar = NaN;
    soundOn = false;
    btnSnd.reset();
    btnCh.reset();
    gameOver = levelPass = fall = pauzaOn = exitScreenPop = bigAdContainerOn = false;
    gameStarted = gameStartedLast = false;
    fallNr = NaN;
    stars = NaN;
    dieTime = 0;
    isUp = isDown = isLeft = isRight = false;
    masina.reset();
    interfata.reset();
    dinamicObjects.clear();
    contact_listener.reset();
    bigAdContainer.reset();
    pausedRecipient = std::make_shared<engine::Shape>();
    boxes_bodies.clear();
    textArray = {"Impressive",       "Nice",      "Excelent", "Good", "LOL",
                 "You are the best", "Well done", "Awesome"};
    at = NaN;
}
