/*
 * Hides the preloader's bar when the clip's first frame script runs.
 */
#include "screens/preloaderScreen_1.h"

preloaderScreen_1::preloaderScreen_1() {
    addFrameScript(1, [this] { onFirstFrame(); });
}

void preloaderScreen_1::onFirstFrame() {
    if (auto bar = getChildByName("preloaderBar")) bar->visible = false;
}
