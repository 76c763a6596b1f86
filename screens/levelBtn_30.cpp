#include "screens/levelBtn_30.h"

#include "engine/display/TextField.h"

namespace {
// "level1" to "level6": the slot number follows the word.
constexpr size_t kSlotAt = 5;
constexpr size_t kSlotDigits = 2;
}  // namespace

levelBtn_30::levelBtn_30() {
    addFrameScript(1, [this] { onFirstFrame(); });
    addFrameScript(2, [this] { onSecondFrame(); });
}

void levelBtn_30::onFirstFrame() {
    levelNr = 0;
    gotoAndStop(1);
}

void levelBtn_30::onSecondFrame() {
    nr = child<engine::TextField>("nr");
    if (!nr) return;
    // A press on the number is a press on the button.
    nr->mouseEnabled = false;
    nr->setText(name.size() > kSlotAt ? name.substr(kSlotAt, kSlotDigits) : std::string());
}
