/*
 * Each call goes to a single Main held by shared pointer, so a test works on the real handlers and
 * fields. The two key accessors return references into that Main, and writing through them changes
 * what its handlers read.
 */
#include "harness/BareRoot.h"

#include "code/Main.h"

BareRoot::BareRoot() : main_(std::make_shared<Main>()) {}

BareRoot::~BareRoot() = default;

std::shared_ptr<engine::MovieClip> BareRoot::clip() const { return main_; }

std::shared_ptr<engine::MovieClip> BareRoot::open(const std::string& symbol) {
    return main_->addStage(symbol);
}

void BareRoot::clearScreens() { main_->removeAllChilds(*main_); }

// Replaces the run held before, so a reference from an earlier call must not be used after this
// one.
LevelRun& BareRoot::startRun(double gravity) {
    main_->run_ = std::make_unique<LevelRun>(gravity);
    return *main_->run_;
}

LevelRun* BareRoot::run() const { return main_->run(); }

void BareRoot::keyPressed_handler(engine::KeyboardEvent& e) { main_->keyPressed_handler(e); }

void BareRoot::keyReleased_handler(engine::KeyboardEvent& e) { main_->keyReleased_handler(e); }

void BareRoot::onScroll(ViewportScroll& e) { main_->onScroll(e); }

bool& BareRoot::spacePress() { return main_->spacePress; }

bool& BareRoot::controlPress() { return main_->controlPress; }
