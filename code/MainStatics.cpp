// Class-wide state of the root, with its start values.
#include "code/Main.h"

std::string Main::gameName;
double Main::rescaleRatio;
double Main::bgDifference;
bool Main::gameStartedLast;
int32_t Main::dieTime;
std::shared_ptr<engine::Shape> Main::pausedRecipient;
std::vector<std::string> Main::textArray;
double Main::at;

void Main::resetStatics() {
    resetShared();
    // The constructor names the progress store after this, so the reset has to run before the
    // store is made.
    gameName = "Vellamunt";
    rescaleRatio = 0;
    bgDifference = 0;
    gameStartedLast = false;
    dieTime = 0;
    // A fresh shape starts without listeners; showTitle hooks its click afterwards, on its first
    // call.
    pausedRecipient = std::make_shared<engine::Shape>();
    textArray = {"Impressive",       "Nice",      "Excelent", "Good", "LOL",
                 "You are the best", "Well done", "Awesome"};
    at = NaN;
}
