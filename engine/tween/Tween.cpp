/*
 * Moves one property of a display object along an easing curve. start() writes the begin value at
 * once and lists the tween; stepAll() then advances the listed tweens until each ends or is
 * stopped. Start times come from Clock::now(), so stepAll() needs times from the same clock.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <vector>

#include "engine/time/Clock.h"

namespace engine {

namespace {
// Running tweens keep themselves alive here until they finish or are stopped.
std::vector<std::shared_ptr<Tween>>& liveTweens() {
    static std::vector<std::shared_ptr<Tween>> all;
    return all;
}
}  // namespace

std::shared_ptr<Tween> Tween::start(DisplayObjectPtr target, const std::string& property,
                                    EasingFn easing, double begin, double finish,
                                    double durationSeconds) {
    auto t = std::shared_ptr<Tween>(new Tween());
    t->target_ = std::move(target);
    t->property_ = property;
    t->easing_ = easing ? std::move(easing) : EasingFn(Easing::none);
    t->begin_ = begin;
    t->change_ = finish - begin;
    t->durationMs_ = std::max(0.0, durationSeconds * 1000.0);
    t->startMs_ = Clock::now();
    t->running_ = true;
    t->position_ = begin;
    if (t->target_) setProperty(*t->target_, property, begin);
    liveTweens().push_back(t);
    return t;
}

Tween::~Tween() = default;

void Tween::stop() {
    running_ = false;
    auto& r = liveTweens();
    // Erasing may release the last owner and destroy this tween, so touch no member afterwards.
    r.erase(std::remove_if(r.begin(), r.end(), [this](auto& p) { return p.get() == this; }),
            r.end());
}

void Tween::step(int64_t nowMs) {
    if (!running_) return;
    double elapsed = double(nowMs - startMs_);
    bool done = elapsed >= durationMs_;
    // The last step sets the exact end value instead of asking the curve, so a zero duration
    // finishes on its first step without a division by 0.
    position_ = done ? begin_ + change_ : easing_(elapsed, begin_, change_, durationMs_);
    if (target_) setProperty(*target_, property_, position_);
    if (!done) return;
    auto keep = shared_from_this();
    // Leaves the list before the event, so listeners already see this tween as not running.
    stop();
    Event finished(EventType::COMPLETE);
    dispatchEvent(finished);
}

void Tween::stepAll(int64_t nowMs) {
    // Listeners may start or stop tweens, so the pass runs over a copy: a tween started now first
    // steps in the next pass, and one stopped now is skipped by step().
    auto snapshot = liveTweens();
    for (auto& t : snapshot) t->step(nowMs);
}

void Tween::stopAll() {
    auto snapshot = liveTweens();
    for (auto& t : snapshot) t->stop();
}

size_t Tween::activeCount() { return liveTweens().size(); }

// Other names go to the object's own setProp(). getProperty() has the same list of names; change
// both together.
void Tween::setProperty(DisplayObject& obj, const std::string& p, double v) {
    if (p == "x")
        obj.x = v;
    else if (p == "y")
        obj.y = v;
    else if (p == "scaleX")
        obj.scaleX = v;
    else if (p == "scaleY")
        obj.scaleY = v;
    else if (p == "rotation")
        obj.setRotation(v);
    else if (p == "alpha")
        obj.alpha = v;
    else if (p == "width")
        obj.setWidth(v);
    else if (p == "height")
        obj.setHeight(v);
    else
        obj.setProp(p, v);
}

double Tween::getProperty(const DisplayObject& obj, const std::string& p) {
    if (p == "x") return obj.x;
    if (p == "y") return obj.y;
    if (p == "scaleX") return obj.scaleX;
    if (p == "scaleY") return obj.scaleY;
    if (p == "rotation") return obj.rotation();
    if (p == "alpha") return obj.alpha;
    if (p == "width") return obj.width();
    if (p == "height") return obj.height();
    return obj.prop(p);
}

}  // namespace engine
