#pragma once
#include "engine/display/Container.h"

namespace engine {

// The root of the display list. Its space is the design area (700 x 525 units), shown whole on
// the screen ("show all"): scaled uniformly to fit and centred.
class Stage : public Container {
public:
    Stage(int32_t designWidth = 700, int32_t designHeight = 525);

    int32_t designWidth() const { return designWidth_; }
    int32_t designHeight() const { return designHeight_; }

    // The screen in pixels, and the show-all mapping from design units to pixels.
    void setScreenSize(int32_t w, int32_t h);
    int32_t screenWidth() const { return screenWidth_; }
    int32_t screenHeight() const { return screenHeight_; }
    double viewScale() const;
    Point viewOffset() const;  // pixel position of the design origin
    Point screenToStage(Point pixels) const;
    Point stageToScreen(Point design) const;

    // Keyboard focus: key events go to it and bubble up to the stage.
    DisplayObject* focus() const { return focus_.lock().get(); }
    void setFocus(DisplayObject* obj);

    // Frame rate the app loop should keep; 0 stops frames until an event comes.
    double frameRate = 30;

private:
    int32_t designWidth_, designHeight_;
    int32_t screenWidth_, screenHeight_;
    std::weak_ptr<DisplayObject> focus_;
};

}  // namespace engine
