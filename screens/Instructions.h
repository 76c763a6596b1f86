#pragma once
#include "screens/MenuScreen.h"

// The instructions shown before the first run: back, play, more games.
class Instructions : public MenuScreen {
public:
    Instructions();
};
