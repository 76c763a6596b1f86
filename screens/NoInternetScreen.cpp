/*
 * Sends its one button to a root method of its own, so the base class gets no names.
 */
#include "screens/NoInternetScreen.h"

#include "root/GameRoot.h"

NoInternetScreen::NoInternetScreen() : MenuScreen("NoInternetScreen", {}) {}

void NoInternetScreen::hookOwn() {
    hook(
        "playMenuNoInternet", engine::EventType::CLICK, "buttonClickNoInternet",
        [](GameRoot& root, engine::Event& e) { root.buttonClickNoInternet(e); }, false);
}
