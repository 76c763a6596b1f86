#pragma once
#include "screens/MenuScreen.h"

// The back key's popup over any screen: yes leaves the app, no closes it.
class ExitPopup : public MenuScreen {
public:
    ExitPopup();
};
