/*
 * The kind picks the screen's name and first button; the others are shared.
 */
#include "screens/ResultsScreen.h"

ResultsScreen::ResultsScreen(Kind kind)
    : MenuScreen(kind == Kind::Win ? "Win" : "Congratulations",
                 {kind == Kind::Win ? "nextLevel" : "playAgain", "moreg", "reset"}) {}
