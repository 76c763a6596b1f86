/*
 * Three buttons go to the root's click handler, while "resume" calls doPause() directly.
 */
#include "screens/Pauza.h"

#include "root/GameRoot.h"

Pauza::Pauza() : MenuScreen("Pauza", {"menub", "resetb", "moreg"}) {}

void Pauza::hookOwn() {
    hook("resume", engine::EventType::CLICK, "doPause",
         [](GameRoot& root, engine::Event&) { root.doPause(); });
}
