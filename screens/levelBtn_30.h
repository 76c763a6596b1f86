#pragma once
#include <memory>

#include "engine/display/MovieClip.h"

namespace engine {
class TextField;
}

// A level button of the level selection. Frame 1 is locked and answers nothing; frame 2 is
// open and shows its number in `nr`. The level selection opens it and sets the level it
// starts.
class levelBtn_30 : public engine::MovieClip {
public:
    levelBtn_30();

    void onFirstFrame();
    void onSecondFrame();

    // The level the button starts; 0 while locked.
    double levelNr = 0;
    std::shared_ptr<engine::TextField> nr;
};
