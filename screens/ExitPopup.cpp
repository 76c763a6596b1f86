/*
 * Gives the base class two button names, whose clicks then reach the root's click handler.
 */
#include "screens/ExitPopup.h"

ExitPopup::ExitPopup() : MenuScreen("ExitPopup", {"yesBtn", "noBtn"}) {}
