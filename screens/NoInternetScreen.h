#pragma once
#include "screens/MenuScreen.h"

// The screen that refuses the levels above the free ones while the promotion feed is out.
class NoInternetScreen : public MenuScreen {
public:
    NoInternetScreen();

protected:
    void hookOwn() override;
};
