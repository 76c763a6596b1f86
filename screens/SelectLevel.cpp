/*
 * Opens the buttons of the unlocked levels on the carousel and starts the level pressed. Frame 1
 * leads to modifyLevels(), which picks the zone, opens the buttons in level order and only then
 * places the strip and starts listening. Opened buttons are kept in a list so that deleteG() can
 * take their click handlers off.
 */
#include "screens/SelectLevel.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "engine/display/TextField.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "screens/levelBtn_30.h"

namespace {
const std::string kPressKey = "buttonClicked";
}  // namespace

const CarouselSpec SelectLevel::kSpec = {
    .screen = "SelectLevel",
    .pagePrefix = "zone",
    .firstPage = 1,
    .spacing = 600,
    .gearStep = 253,
    .gearBackBase = -359,
    .gearBackPivot = 1,
    .swingFirst = -5,
    .swingSecond = 10,
};

SelectLevel::SelectLevel() : Carousel(kSpec, {"backSelectLvl", "playSelectLvl", "moreg"}) {
    addFrameScript(1, [this] { onFirstFrame(); });
}

void SelectLevel::onFirstFrame() {
    if (!openCarousel()) return;
    totalZone = 4;
    canClick = true;
    modifyLevels();
}

int32_t SelectLevel::zoneAtOpening() const {
    double level = SharedState::currentLevel;
    // The level is a double, so the division keeps its fraction: level 6 gives zone 1, level 7
    // gives ceil(1.17) = 2.
    if (level >= 1 && level <= double(kSlots * totalZone))
        return int32_t(std::ceil(level / kSlots));
    std::cerr << "vellamunt: the current level " << level << " does not exist; showing zone 1\n";
    return 1;
}

std::shared_ptr<levelBtn_30> SelectLevel::levelButton(int32_t zone, int32_t slot) const {
    // A zone below the first turns into a huge unsigned index, so the one check below catches both
    // ends.
    size_t page = size_t(zone - kSpec.firstPage);
    if (page >= anims.size()) return nullptr;
    auto anim = std::dynamic_pointer_cast<engine::Container>(anims[page]);
    return anim ? part<levelBtn_30>(anim.get(), "level" + std::to_string(slot)) : nullptr;
}

void SelectLevel::modifyLevels() {
    currentZone = zoneAtOpening();
    GameRoot* root = GameRoot::of(*this);
    // No comparison with NaN holds, so without a root the loop opens nothing.
    double open = root ? root->selectableLevel : std::numeric_limits<double>::quiet_NaN();
    // Levels past zone 3 do not exist; the walk ends there however high the number stands.
    int32_t zone = 1, slot = 1;
    // Zone and slot advance along with the level: level 8 lands on zone 2, slot 2. After level 18
    // the zone reaches 4 and the loop stops.
    for (int32_t level = 1; level <= open && zone < totalZone; ++level) {
        openButton(levelButton(zone, slot), level);
        if (slot == kSlots) {
            ++zone;
            slot = 1;
        } else {
            ++slot;
        }
    }
    place(currentZone);
    updateBtn();
    listen();
}

void SelectLevel::openButton(const std::shared_ptr<levelBtn_30>& button, int32_t level) {
    if (!button) return;
    button->gotoAndStop(2);
    // Its own frame script writes the slot into the number: it runs first, so ours stays.
    button->runDueScript();
    // Must follow the frame change, as the button's frame 1 script sets this number to 0.
    button->levelNr = level;
    button->buttonMode = true;
    button->addEventListener(engine::EventType::CLICK, kPressKey,
                             guarded([](Carousel& c, engine::Event& e) {
                                 // The cast holds because the handler was made by this screen,
                                 // which is a SelectLevel.
                                 static_cast<SelectLevel&>(c).buttonClicked(e);
                             }));
    if (button->nr) {
        // Replaces the slot with the level: slot 2 of zone 2 reads 8.
        button->nr->setText(std::to_string(level));
        if (level == SharedState::currentLevel) {
            button->nr->format.color = kCurrentColour;
            button->nr->touchContent();
        }
    }
    // Only buttons that got a click handler are listed.
    opened_.push_back(button);
}

void SelectLevel::showZone(int32_t zone, int32_t dir) { animateStep(zone, dir); }

void SelectLevel::buttonClicked(engine::Event& e) {
    SharedState::playClick();
    auto* button = dynamic_cast<levelBtn_30*>(e.currentTarget);
    GameRoot* root = GameRoot::of(*this);
    if (!button || !root) return;
    // The root takes every screen away, this one too, before the level starts.
    root->playGame(button->levelNr);
}

void SelectLevel::deleteG(engine::Event& e) {
    Carousel::deleteG(e);
    // Clearing the list afterwards leaves a second call no buttons to go through.
    for (auto& button : opened_) button->removeEventListener(engine::EventType::CLICK, kPressKey);
    opened_.clear();
}
