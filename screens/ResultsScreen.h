#pragma once
#include "screens/MenuScreen.h"

// The win screen and the congratulations screen after the last level, over the stopped level:
// they differ only in their way on (the next level, or playing again from level 1).
class ResultsScreen : public MenuScreen {
public:
    enum class Kind { Win, Congratulations };
    explicit ResultsScreen(Kind kind);
};
