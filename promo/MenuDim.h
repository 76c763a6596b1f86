#pragma once
#include <cstdint>

#include "engine/display/MovieClip.h"

// The dimming backdrop of the overlays, the exit popup and the results. The promotion tab stands
// above every screen, so a backdrop alone would leave it bright: while any backdrop is on the
// stage, the tab shows its dimmed face.
class MenuDim : public engine::MovieClip {
public:
    MenuDim();
    ~MenuDim() override;

    // Backdrops on the stage now.
    static int32_t onStageNow() { return onStage_; }

private:
    void count(bool on);
    static void showOnTab();

    bool counted_ = false;
    static int32_t onStage_;
};
