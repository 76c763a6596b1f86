// The buttons of the screens, the store link, and the application's lifecycle.
#include <iostream>

#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/app/Settings.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"

using engine::Services;

void Main::buttonClick(engine::Event& e) {
    if (!stageFocus) return;
    playClick();
    auto* button = dynamic_cast<engine::DisplayObject*>(e.currentTarget);
    const std::string name = button ? button->name : std::string();
    if (name == "moreg") {
        openStoreLink();
        return;
    }
    std::cerr << "vellamunt: the '" << name << "' button has no screen behind it yet\n";
}

void Main::openStoreLink() {
    auto* settings = Services::get().settings;
    auto* urls = Services::get().urls;
    if (!settings || !urls) return;
    std::string address = TYPE_DEVICE == ANDROID_DEVICE
                              ? "market://search?q=pub:" + settings->get("publisherName")
                              : "itms-apps://" + settings->get("appStoreHost") + "/apps/" +
                                    settings->get("developerName");
    urls->open(address);
}

void Main::uae() {
    // The forced redraw: the next frame is drawn right away, whatever the frame rate.
    Services::get().redrawRequested = true;
}

void Main::onActivate() {}

void Main::onDeactivate() {}

void Main::onBackBtn(engine::KeyboardEvent& e) {
    if (e.keyCode != engine::Keys::BACK) return;
    e.preventDefault();
    e.stopImmediatePropagation();
}

void Main::buttonClickNoInternet(engine::Event&) {
    if (nointernetscreen)
        if (auto b = nointernetscreen->getChildByName("playMenuNoInternet"))
            b->removeEventListener(engine::EventType::CLICK, "buttonClickNoInternet");
    removeAllChilds(*this);
    // The truck selection comes with the menus; until then the way back is the title.
    showTitle(false);
}

void Main::doPause() { std::cerr << "vellamunt: the pause screen comes with the menus\n"; }

void Main::showResults() {
    // The results screens come with the menus; until then the ended run is only taken apart.
    resetLevel(false);
}
