#include "screens/Options.h"

#include "engine/display/Event.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

Options::Options()
    : MenuScreen("Options", {"instructionsSound", "backOptions", "instructionsBtn"}) {}

// The switch shows the sound setting as the panel opens, and a swipe on it flips it too.
void Options::hookOwn() {
    if (auto toggle = child<engine::MovieClip>("instructionsSound"))
        toggle->gotoAndStop(SharedState::soundOn ? 1 : 2);
    hook("instructionsSound", engine::EventType::GESTURE_SWIPE, "onSwipeSound",
         [](GameRoot& root, engine::Event& e) {
             root.onSwipeSound(static_cast<engine::GestureEvent&>(e));
         });
}
