#include "code/Main.h"
#include "code/ViewportScroll.h"

// The camera's one listener: the level moves by the whole offset, the front background by a
// fraction of its horizontal part (parallax); the sky and the head-up display stay.
void Main::onScroll(ViewportScroll& e) {
    if (levelContainer) {
        levelContainer->x += e.x;
        levelContainer->y += e.y;
    }
    // The divisor is set at every level start; before that (0) the layer has nothing to follow.
    if (e.x != 0 && background && bgDifference > 0) background->x += e.x / bgDifference;
}
