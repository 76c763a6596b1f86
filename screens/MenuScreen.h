#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/display/MovieClip.h"

class GameRoot;

// A screen of the menus. The buttons it names go to the root's one click handler
// (GameRoot::buttonClick), which decides by the button's name; a screen adds handlers of its
// own with hook(). They are all taken off when the screen leaves the stage, so a screen that
// is gone answers nothing, or at once when the root has had the screen's answer
// (releaseButtons).
class MenuScreen : public engine::MovieClip {
public:
    MenuScreen(std::string screenName, std::vector<std::string> rootButtons);

    // The art's children are there: the buttons are hooked.
    void constructed() override;
    void releaseButtons();

protected:
    using Handler = std::function<void(GameRoot&, engine::Event&)>;
    // A handler on the child `child`, reached through the root the screen is shown on; the
    // child is made a button unless `asButton` is false.
    void hook(const std::string& child, const std::string& type, const std::string& key,
              Handler handler, bool asButton = true);
    // The screen's own handlers, hooked after the root's buttons.
    virtual void hookOwn() {}

private:
    struct Hook {
        std::string child, type, key;
    };
    std::string screenName_;
    std::vector<std::string> rootButtons_;
    std::vector<Hook> hooks_;
};
