#include "promo/MenuDim.h"

#include "root/SharedState.h"

int32_t MenuDim::onStage_ = 0;

MenuDim::MenuDim() {
    // Sent to every object of a subtree that joins or leaves the stage, so a backdrop hears it
    // when its overlay comes and goes.
    addEventListener(engine::EventType::ADDED_TO_STAGE, "MenuDim", [this](engine::Event& e) {
        if (e.target == this) count(true);
    });
    addEventListener(engine::EventType::REMOVED_FROM_STAGE, "MenuDim", [this](engine::Event& e) {
        if (e.target == this) count(false);
    });
}

MenuDim::~MenuDim() {
    if (counted_) {
        --onStage_;
        showOnTab();
    }
}

void MenuDim::count(bool on) {
    if (on == counted_) return;
    counted_ = on;
    onStage_ += on ? 1 : -1;
    showOnTab();
}

void MenuDim::showOnTab() {
    auto& panelClip = SharedState::bigAdContainer;
    if (!panelClip) return;
    if (auto* dim = engine::findByPath(*panelClip, "container.openBtn.dim"))
        dim->visible = onStage_ > 0;
}
