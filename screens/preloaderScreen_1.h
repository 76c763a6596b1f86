#pragma once
#include "engine/display/MovieClip.h"

// The preloader: the logo shows, the bar is hidden but still moves, since the root reads its
// frame to know when to go on.
class preloaderScreen_1 : public engine::MovieClip {
public:
    preloaderScreen_1();
    void onFirstFrame();
};
