/*
 * Names three buttons for the base class to hook to the root.
 */
#include "screens/TitleScreen.h"

TitleScreen::TitleScreen() : MenuScreen("TitleScreen", {"options", "playTitle", "moreg"}) {}
