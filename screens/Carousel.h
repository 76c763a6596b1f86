#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Event.h"
#include "engine/display/MovieClip.h"
#include "engine/tween/Easing.h"
#include "root/ArtPart.h"
#include "screens/MenuScreen.h"

namespace engine {
class Sound;
class SoundChannel;
class Stage;
class Timer;
class Tween;
}  // namespace engine

// The numbers that make one carousel differ from the other.
struct CarouselSpec {
    const char* screen;      // the screen's library name, for messages
    const char* pagePrefix;  // the strip's page clips: prefix and number ("truck0", "zone1")
    int32_t firstPage;       // the number of the leftmost page
    double spacing;          // units between two pages on the strip
    // The gears turn by gearStep per page forward. Paging back aims at
    // gearBackBase - gearStep * (gearBackPivot - k) for the page k places from the first.
    double gearStep;
    double gearBackBase;
    int32_t gearBackPivot;
    // The swing of every page's `anim` after a step: to swingFirst * dir, then
    // swingSecond * dir, then back to rest.
    double swingFirst;
    double swingSecond;
};

// A selection screen with a strip of pages that steps one page at a time, by its arrows or by
// horizontal swipes anywhere on the stage, while three gears turn and the pages swing. The
// truck and the level selection are both this; they give their numbers, the page in view and
// what a step changes besides the strip.
//
// The art holds `container` (the strip, with the page clips, each holding `anim`), `prevBtn`,
// `nextBtn` and the gears `roata0`..`roata2`.
class Carousel : public MenuScreen {
public:
    using Handler = std::function<void(engine::Event&)>;

    // One step forward (next) or back. Refused while the last one still runs.
    void buttonClick(bool next);
    void buttonClickedPrev(engine::Event& e);
    void buttonClickedNext(engine::Event& e);
    // A swipe to the right (offset 1) goes back, to the left (-1) forward.
    void onSwipe(engine::GestureEvent& gesture);
    // Shows the arrows that lead somewhere.
    void updateBtn();
    // The handler of the swing's second stage for a step in direction dir.
    Handler timerListener(int32_t dir);
    // The swing's third stage.
    void timerListener1(engine::Event& e);
    // The gears have stopped: the next step may start.
    void finishTw(engine::Event& e);
    // The screen is about to leave the stage: nothing of it may run on afterwards.
    virtual void deleteG(engine::Event& e);

    // Where the gears stand after a step onto `page` (dir +1 forward, -1 back), in degrees
    // before the read-back reduction.
    double gearTarget(int32_t page, int32_t dir) const;

    bool canClick = true;
    std::shared_ptr<engine::Sound> ChainSnd;
    std::shared_ptr<engine::SoundChannel> ChainCh;
    std::shared_ptr<engine::Timer> myTimer;
    std::shared_ptr<engine::Tween> myTween1;

    std::shared_ptr<engine::MovieClip> container, prevBtn, nextBtn;
    std::array<std::shared_ptr<engine::DisplayObject>, 3> gears;
    // The page clips left to right, and the `anim` of each.
    std::vector<std::shared_ptr<engine::MovieClip>> pages;
    std::vector<std::shared_ptr<engine::DisplayObject>> anims;

protected:
    // `rootButtons` go to the root's click handler, as on every menu screen.
    Carousel(const CarouselSpec& spec, std::vector<std::string> rootButtons);

    // The page in view, as the screen numbers it, and how many there are.
    virtual int32_t& pageInView() = 0;
    virtual int32_t pageCount() const = 0;
    // Starts the step's animations (the screen's own name for it calls animateStep).
    virtual void showStep(int32_t dir) = 0;
    // After a step that moved, once its animations have started.
    virtual void stepped() {}

    // The first part of the opening: the chain sound, the gesture input, the parts of the art.
    // False when there is nothing to open: it has been opened already, or the screen left the
    // stage before its first frame came.
    bool openCarousel();
    // The strip and the gears as they stand with `page` in view.
    void place(int32_t page);
    // Hooks the arrows and the stage's swipes.
    void listen();
    void animateStep(int32_t page, int32_t dir);
    // A handler that reaches this screen only while it exists, and keeps it while it runs.
    Handler guarded(std::function<void(Carousel&, engine::Event&)> body);
    // A named child of the screen, with a message when the art lacks it.
    template <class T>
    std::shared_ptr<T> part(const engine::Container* in, const std::string& childName) const {
        if (in) return ArtPart::findAs<T>(*in, childName, owner());
        ArtPart::missing(childName, owner());
        return nullptr;
    }

    const CarouselSpec spec_;

private:
    void findParts();
    std::string owner() const;
    void swing(double target, double seconds, const engine::EasingFn& easing);
    void dropTimer();
    std::string swipeKey() const;

    engine::Stage* swipeStage_ = nullptr;
    bool opened_ = false;
    bool gone_ = false;
};
