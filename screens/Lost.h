#pragma once
#include "screens/MenuScreen.h"

// The lost screen over the stopped level: restart, more games, the level selection.
class Lost : public MenuScreen {
public:
    Lost();
};
