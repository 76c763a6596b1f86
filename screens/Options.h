#pragma once
#include "screens/MenuScreen.h"

// The options panel: the sound switch (a click or a swipe), back, the instructions.
class Options : public MenuScreen {
public:
    Options();

protected:
    void hookOwn() override;
};
