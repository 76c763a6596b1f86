#pragma once
#include "screens/MenuScreen.h"

// The pause screen: resume, the level selection, a restart, more games.
class Pauza : public MenuScreen {
public:
    Pauza();

protected:
    void hookOwn() override;
};
