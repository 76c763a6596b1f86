/*
 * Stores the text and calls touchContent only when it really changes.
 */
#include "engine/display/TextField.h"

namespace engine {

void TextField::setText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    touchContent();
}

}  // namespace engine
