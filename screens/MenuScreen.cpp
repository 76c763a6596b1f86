/*
 * Wires a screen's buttons to the root and takes the handlers off again. constructed() hooks the
 * named buttons and then calls hookOwn(); each hook is recorded, and releaseButtons() works
 * through that record.
 */
#include "screens/MenuScreen.h"

#include <utility>

#include "root/ArtPart.h"
#include "root/GameRoot.h"
#include "root/MemberHandler.h"

namespace {
const std::string kRootButtonKey = "buttonClick";
const std::string kRemovedKey = "buttonClick.end";
}  // namespace

MenuScreen::MenuScreen(std::string screenName, std::vector<std::string> rootButtons)
    : screenName_(std::move(screenName)), rootButtons_(std::move(rootButtons)) {
    addEventListener(engine::EventType::REMOVED_FROM_STAGE, kRemovedKey, [this](engine::Event& e) {
        // The removal of something else, reported with another target, must not unhook the
        // buttons.
        if (e.target == this) releaseButtons();
    });
}

void MenuScreen::constructed() {
    for (const std::string& name : rootButtons_) {
        hook(name, engine::EventType::CLICK, kRootButtonKey,
             [](GameRoot& root, engine::Event& e) { root.buttonClick(e); });
    }
    hookOwn();
}

void MenuScreen::hook(const std::string& child, const std::string& type, const std::string& key,
                      Handler handler, bool asButton) {
    auto button = ArtPart::find(*this, child, "the screen '" + screenName_ + "'");
    if (!button) return;
    if (asButton) button->buttonMode = true;
    button->addEventListener(
        type, key,
        guardedHandler(*this, [handler = std::move(handler)](MenuScreen& screen, engine::Event& e) {
            // The root is looked up at each event, so a screen that has none ignores the press.
            if (GameRoot* root = GameRoot::of(screen)) handler(*root, e);
        }));
    hooks_.push_back({child, type, key});
}

void MenuScreen::releaseButtons() {
    // Children are found by name again, since the record holds no pointers; one that has gone is
    // skipped.
    for (const Hook& h : hooks_)
        if (auto button = getChildByName(h.child)) button->removeEventListener(h.type, h.key);
    hooks_.clear();
}
