/*
 * Plays an ad network's part with ordinary display objects: a banner and an interstitial panel put
 * on the stage, and two one-shot timers in place of network delays. Loading runs on one timer,
 * which marks an interstitial ready and announces it; showing uses up that readiness. The
 * presented, dismissed and leave events are queued and sent from the second timer, so listeners
 * hear them after the call that caused them has returned. An enter-frame hook keeps the views in
 * front and lays them out again when the shown area changes. After disposal, the public calls that
 * would act are just logged.
 */
#include "engine/ads/DemoAds.h"

#include <algorithm>
#include <iostream>

#include "engine/display/Shape.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"

namespace engine {

namespace {
constexpr uint32_t kInk = 0x1B1B1B;
constexpr uint32_t kBannerColor = 0xFFD23F;
constexpr uint32_t kCardColor = 0x2E86DE;
// The demo banner fits the strip the game keeps free at the bottom centre of every screen,
// between the pedals of a level even on a 5:4 screen, where they stand closest and the banner
// comes down beside them, so it never hides a control.
constexpr double kAdaptiveMaxWidth = 140;
constexpr double kAdaptiveHeight = 32;
constexpr double kStandardWidth = 320, kStandardHeight = 50;
constexpr double kCardWidth = 420, kCardHeight = 300;
const std::string kSwallowKey = "demoAdsSwallow";

// Exact comparison is enough here: the stored rectangle is a copy of an earlier shown area, so any
// difference means the screen changed.
bool sameRect(const Rect& a, const Rect& b) {
    return a.valid == b.valid && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
}

std::shared_ptr<TextField> makeLabel(const std::string& text, double width, double size,
                                     uint32_t color) {
    auto t = std::make_shared<TextField>();
    t->name = "label";
    t->setText(text);
    t->format.size = size;
    t->format.bold = true;
    t->format.color = color;
    t->format.align = TextFormat::Align::Center;
    t->boxWidth = width;
    t->boxHeight = size * 1.3;
    return t;
}

// A rounded plate with a centred label, its origin at the top-left corner.
void drawPlate(Container& box, double w, double h, uint32_t fill, const std::string& label,
               double textSize, uint32_t textColor) {
    // The banner is redrawn in the same container on every layout; without this, plates and labels
    // would pile up.
    box.removeChildren();
    auto plate = std::make_shared<Shape>();
    plate->name = "plate";
    plate->graphics.lineStyle(3, kInk);
    plate->graphics.beginFill(fill);
    plate->graphics.drawRoundRect(0, 0, w, h, std::min(w, h) / 4);
    plate->graphics.endFill();
    box.addChild(plate);
    auto text = makeLabel(label, w, textSize, textColor);
    // Centres the label's box, which is 1.3 times the text size: on a plate 32 high with text
    // 14.4, the box is 18.72 high and starts at 6.64.
    text->y = (h - text->boxHeight) / 2;
    box.addChild(text);
}

std::shared_ptr<Container> makeButton(const std::string& name, double w, double h,
                                      const std::string& label, uint32_t fill) {
    auto b = std::make_shared<Container>();
    b->name = name;
    b->buttonMode = true;
    drawPlate(*b, w, h, fill, label, h * 0.5, kInk);
    return b;
}

// Taps on an ad stay on the ad; releases pass on (see the class comment).
void swallowPresses(DisplayObject& obj) {
    for (auto* type : {&EventType::TOUCH_BEGIN, &EventType::TOUCH_MOVE, &EventType::MOUSE_DOWN,
                       &EventType::CLICK, &EventType::GESTURE_SWIPE})
        obj.addEventListener(*type, kSwallowKey, [](Event& e) { e.stopPropagation(); });
}
}  // namespace

// The callbacks hold a bare `this`, so the destructor must silence both timers and the frame hook
// before the members go.
DemoAds::DemoAds(std::weak_ptr<Stage> stage)
    : stage_(std::move(stage)),
      banner_(std::make_shared<Container>()),
      panel_(std::make_shared<Container>()),
      frameHook_(std::make_shared<DisplayObject>()),
      loadTimer_(Timer::create(kLoadMs, 1)),
      deliverTimer_(Timer::create(1, 1)) {
    banner_->name = "demoAdBanner";
    panel_->name = "demoAdInterstitial";
    swallowPresses(*banner_);
    swallowPresses(*panel_);
    loadTimer_->addEventListener(EventType::TIMER_COMPLETE, "demoAdsLoaded",
                                 [this](Event&) { onLoaded(); });
    deliverTimer_->addEventListener(EventType::TIMER_COMPLETE, "demoAdsDeliver",
                                    [this](Event&) { deliver(); });
    frameHook_->addEventListener(EventType::ENTER_FRAME, "demoAdsOnTop",
                                 [this](Event&) { refresh(false); });
}

DemoAds::~DemoAds() {
    loadTimer_->stop();
    deliverTimer_->stop();
    frameHook_->removeAllListeners();
    // Our views leave the stage with us; nobody else listens to them.
    if (auto* p = banner_->parent()) p->removeChild(banner_.get());
    if (auto* p = panel_->parent()) p->removeChild(panel_.get());
}

// Returns true when the caller must stop at once. The refused call still leaves a line in the log.
bool DemoAds::ignoredWhenDisposed(const std::string& call) {
    if (!disposed_) return false;
    log_.push_back(call + " ignored: disposed");
    return true;
}

void DemoAds::setKeys(const std::string& bannerUnit, const std::string& interstitialUnit) {
    if (ignoredWhenDisposed("setKeys")) return;
    // A malformed id is reported but not refused; nothing later in this class depends on the ids.
    for (auto* id : {&bannerUnit, &interstitialUnit})
        if (!isWellFormedUnitId(*id))
            std::cerr << "vellamunt: ad-unit id '" << *id
                      << "' is not of the form <prefix><16 digits>/<10 digits>\n";
    log_.push_back("setKeys " + bannerUnit + " " + interstitialUnit);
}

// Read from the display list rather than from a flag, so it also stays right if something else
// takes the banner off the stage.
bool DemoAds::bannerShown() const { return banner_->parent() != nullptr; }

bool DemoAds::interstitialShown() const { return panel_->parent() != nullptr; }

void DemoAds::showBanner(BannerSize size, BannerPosition position) {
    if (ignoredWhenDisposed("showBanner")) return;
    log_.push_back("showBanner");
    auto stage = stage_.lock();
    if (!stage) return;
    // Size and position must be stored before the refresh below, because the layout reads them
    // from the members.
    bannerSize_ = size;
    bannerPosition_ = position;
    ++counts_.bannerShows;
    stage->addChild(banner_);
    refresh(true);
}

void DemoAds::hideBanner() {
    if (ignoredWhenDisposed("hideBanner")) return;
    log_.push_back("hideBanner");
    if (auto* p = banner_->parent()) p->removeChild(banner_.get());
}

// For a shown area 800 wide starting at x 0, the adaptive banner is min(800, 140) = 140 wide and
// stands at x = 330. An area narrower than 140 narrows the banner with it.
void DemoAds::layoutBanner(const Rect& area) {
    bool adaptive = bannerSize_ == BannerSize::Adaptive;
    double w = adaptive ? std::min(area.width, kAdaptiveMaxWidth) : kStandardWidth;
    double h = adaptive ? kAdaptiveHeight : kStandardHeight;
    drawPlate(*banner_, w, h, kBannerColor, "Your ad here", h * 0.45, kInk);
    banner_->x = area.x + (area.width - w) / 2;
    banner_->y = bannerPosition_ == BannerPosition::BottomCenter ? area.bottom() - h : area.y;
}

void DemoAds::loadInterstitial() {
    if (ignoredWhenDisposed("loadInterstitial")) return;
    // One interstitial is held at a time. A repeated call starts no second load and brings no
    // extra event, but the next one may be fetched while the current one is on screen, since
    // showing clears `ready_`.
    if (ready_ || loading_) {
        log_.push_back(ready_ ? "loadInterstitial: one is ready" : "loadInterstitial: loading");
        return;
    }
    log_.push_back("loadInterstitial");
    ++counts_.interstitialFetches;
    loading_ = true;
    loadTimer_->reset();
    loadTimer_->start();
}

void DemoAds::onLoaded() {
    loading_ = false;
    // Set before the dispatch, so a listener may call showInterstitial() straight from the
    // received event.
    ready_ = true;
    log_.push_back(AdEvent::INTERSTITIAL_RECEIVED);
    Event e(AdEvent::INTERSTITIAL_RECEIVED);
    dispatchEvent(e);
}

void DemoAds::showInterstitial() {
    if (ignoredWhenDisposed("showInterstitial")) return;
    if (!ready_ || interstitialShown()) {
        log_.push_back(ready_ ? "showInterstitial: one is on screen"
                              : "showInterstitial: none ready");
        return;
    }
    log_.push_back("showInterstitial");
    ++counts_.interstitialShows;
    ready_ = false;
    if (auto stage = stage_.lock()) {
        // The panel must be on the stage before the refresh, which skips the panel's layout while
        // it has no parent.
        stage->addChild(panel_);
        refresh(true);
    }
    post(AdEvent::INTERSTITIAL_PRESENTED);
}

void DemoAds::layoutPanel(const Rect& area) {
    panel_->removeChildren();
    auto shade = std::make_shared<Shape>();
    shade->name = "shade";
    shade->graphics.beginFill(0x000000, 0.85);
    shade->graphics.drawRect(area.x, area.y, area.width, area.height);
    shade->graphics.endFill();
    panel_->addChild(shade);

    // With a shown area of 800 x 600 at the origin, the centre is (400, 300) and the card starts
    // at (190, 150). The close button lands at (588, 128), centred on the card's top right corner,
    // and the visit button at (320, 378), 24 above the card's bottom edge.
    double cx = area.x + area.width / 2, cy = area.y + area.height / 2;
    auto card = std::make_shared<Container>();
    card->name = "card";
    drawPlate(*card, kCardWidth, kCardHeight, kCardColor, "Your ad here", 40, 0xFFFFFF);
    card->x = cx - kCardWidth / 2;
    card->y = cy - kCardHeight / 2;
    panel_->addChild(card);

    auto close = makeButton("adClose", 44, 44, "X", 0xFFFFFF);
    close->x = card->x + kCardWidth - 22;
    close->y = card->y - 22;
    close->addEventListener(EventType::CLICK, "demoAdsClose",
                            [this](Event&) { closeInterstitial(); });
    panel_->addChild(close);

    auto visit = makeButton("adVisit", 160, 48, "Visit", kBannerColor);
    visit->x = cx - 80;
    visit->y = card->y + kCardHeight - 72;
    visit->addEventListener(EventType::CLICK, "demoAdsVisit", [this](Event&) { leaveApp(); });
    panel_->addChild(visit);
}

void DemoAds::closeInterstitial() {
    if (auto* p = panel_->parent()) p->removeChild(panel_.get());
    post(AdEvent::INTERSTITIAL_DISMISSED);
}

// The panel stays up after a visit; closing it is a separate step.
void DemoAds::leaveApp() { post(AdEvent::LEAVE_APPLICATION); }

void DemoAds::putOnTop(Container& stage, DisplayObject& obj) {
    // A hidden view has no place in the stage's order, so it is left alone.
    if (obj.parent() != &stage) return;
    int32_t top = stage.numChildren() - 1;
    if (stage.getChildIndex(&obj) != top) stage.setChildIndex(&obj, top);
}

void DemoAds::refresh(bool relayout) {
    auto stage = stage_.lock();
    if (!stage) return;
    Rect area = stage->shownArea();
    // Lay the views out again when asked, or when the screen changed shape.
    if (relayout || !sameRect(area, laidOutFor_)) {
        laidOutFor_ = area;
        layoutBanner(area);
        if (interstitialShown()) layoutPanel(area);
    }
    // The order matters: the panel is raised last and so covers the banner when both are shown.
    putOnTop(*stage, *banner_);
    putOnTop(*stage, *panel_);
}

void DemoAds::post(const std::string& type) {
    pending_.push_back(type);
    // Events posted while the timer is already running join the same delivery, in the order they
    // were posted.
    if (!deliverTimer_->running()) {
        deliverTimer_->reset();
        deliverTimer_->start();
    }
}

void DemoAds::deliver() {
    // The queue is taken over first, so a listener that causes another post adds to a fresh queue
    // and does not disturb this loop.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& type : due) {
        // Checked before every event, because a listener may dispose of the ads and the rest must
        // then stay unsent.
        if (disposed_) return;
        log_.push_back(type);
        Event e(type);
        dispatchEvent(e);
    }
}

void DemoAds::dispose() {
    if (ignoredWhenDisposed("dispose")) return;
    log_.push_back("dispose");
    disposed_ = true;
    ready_ = loading_ = false;
    loadTimer_->stop();
    deliverTimer_->stop();
    pending_.clear();
    for (auto* view : {banner_.get(), panel_.get()})
        if (auto* p = view->parent()) p->removeChild(view);
}

}  // namespace engine
