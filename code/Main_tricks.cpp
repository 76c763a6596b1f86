// The head-up stars text, and the trick detector's praise pick.
#include <cmath>
#include <string>

#include "code/Main.h"
#include "engine/display/TextField.h"

void Main::updateStars() {
    if (!interfata) return;
    if (auto field = interfata->child<engine::TextField>("stars"))
        field->setText("Stars:" + std::to_string(int64_t(stars)));
}

void Main::showTextTrick(bool) { at = randomNumber(0, double(textArray.size()) - 1); }
