/*
 * Puts the trucks on the carousel and keeps the chosen truck in step with the one in view. Frame 1
 * opens the carousel, picks the truck and sets up the art through modifyTrucks(). Later steps go
 * through showCars() and stepped(), which share visibleCar with the base class by way of
 * pageInView().
 */
#include "screens/Select.h"

#include <iostream>
#include <string>

#include "engine/display/TextField.h"
#include "root/GameRoot.h"
#include "root/NumberText.h"
#include "root/SharedState.h"

const CarouselSpec Select::kSpec = {
    .screen = "Select",
    .pagePrefix = "truck",
    .firstPage = 0,
    .spacing = 350,
    .gearStep = 147.5,
    .gearBackBase = -130,
    .gearBackPivot = 4,
    .swingFirst = -7,
    .swingSecond = 15,
};

Select::Select() : Carousel(kSpec, {"backSelect", "playSelect", "moreg"}) {
    addFrameScript(1, [this] { onFirstFrame(); });
}

void Select::onFirstFrame() {
    if (!openCarousel()) return;
    totalCars = TruckTable::kCount;
    visibleCar = truckAtOpening();
    canClick = true;
    lacat = part<engine::MovieClip>(this, "lacat");
    modifyTrucks();
}

int32_t Select::truckAtOpening() const {
    double car = SharedState::currentCar;
    // A fraction is cut off, so 2.7 shows truck 2; NaN fails both comparisons and falls through to
    // truck 0.
    if (car >= 0 && car < totalCars) return int32_t(car);
    std::cerr << "vellamunt: the chosen truck " << car << " does not exist; showing truck 0\n";
    return 0;
}

bool Select::unlocked(int32_t truck) const {
    GameRoot* root = GameRoot::of(*this);
    // The limit is exclusive: 3 opens trucks 0 to 2. Without a root every truck counts as locked.
    return root && truck < root->selectableCar;
}

void Select::modifyTrucks() {
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]) continue;
        pages[i]->gotoAndStop(int32_t(i) + 1);
        pages[i]->mouseChildren = false;
    }
    // The root never chooses a locked truck; should it, the padlock at least says which level
    // opens it.
    if (unlocked(visibleCar)) {
        if (lacat) lacat->visible = false;
    } else {
        showPadlock();
    }
    updateBtn();
    place(visibleCar);
    listen();
}

void Select::showCars(int32_t dir) { animateStep(visibleCar, dir); }

void Select::stepped() {
    if (!unlocked(visibleCar)) {
        // The truck driven stays the last unlocked one that was in view.
        showPadlock();
        return;
    }
    if (lacat) lacat->visible = false;
    SharedState::currentCar = visibleCar;
    // The root can't be null here, because unlocked() has just returned true.
    auto& owned = GameRoot::of(*this)->ownedCars;
    // Grows the list only when needed: truck 3 on a list of one makes four entries, the new ones 0
    // until marked.
    if (owned.size() <= size_t(visibleCar)) owned.resize(size_t(visibleCar) + 1, 0);
    owned[size_t(visibleCar)] = 1;
}

void Select::showPadlock() {
    if (!lacat) return;
    const auto& levels = SharedState::pretMasini;
    // The shared list comes first; the truck table answers for trucks beyond its end.
    double level = size_t(visibleCar) < levels.size() ? levels[size_t(visibleCar)]
                                                      : TruckTable::of(visibleCar).unlockLevel;
    if (auto text = lacat->child<engine::TextField>("level"))
        text->setText("LEVEL " + NumberText::of(level));
    lacat->visible = true;
}
