#pragma once
#include "screens/MenuScreen.h"

// The title: play, the options panel and the store's list of our games.
class TitleScreen : public MenuScreen {
public:
    TitleScreen();
};
