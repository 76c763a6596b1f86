/*
 * Fetches an XML feed of promotions, starts the picture batches it calls for, and runs a panel
 * that slides in from the left with one linked picture at a time. The first frame resets the state
 * and requests the feed; the answer passes through the feed reader into the panel's lists, and
 * each list starts a batch. The arrival that completes a big-ad batch shows a picture and, the
 * first time, wires the buttons and parks the panel closed. Mini-ad pictures are only stored and
 * flagged ready, for tiles that read these fields. Network callbacks hold the panel weakly.
 */
#include "promo/BigAdContainerHolder_133.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/app/Services.h"
#include "engine/display/Bitmap.h"
#include "engine/net/Http.h"
#include "engine/tween/Easing.h"
#include "promo/OutsideLink.h"
#include "promo/PromoSettings.h"
#include "root/ArtPart.h"
#include "root/MemberHandler.h"
#include "root/RandomSource.h"
#include "root/SharedState.h"

namespace {

using Panel = BigAdContainerHolder_133;
using List = ImageBatches::List;

const std::string kOwner = "promotion panel";

// The weak pointers passed in come from a panel's own weak_from_this, which is what makes the
// unchecked cast right. A panel already destroyed gives null, and the callback then does nothing.
std::shared_ptr<Panel> alive(const std::weak_ptr<engine::DisplayObject>& weak) {
    return std::static_pointer_cast<Panel>(weak.lock());
}

}  // namespace

// The batches keep references to these four fields and write straight into them. Resetting a field
// by assignment leaves the references valid.
BigAdContainerHolder_133::BigAdContainerHolder_133()
    : batches_(
          std::make_shared<ImageBatches>(ImageBatches::Slots{_loaders, _counter},
                                         ImageBatches::Slots{_loadersMiniAd, _counterMiniAd})) {
    addFrameScript(1, [this] { onFirstFrame(); });
}

// ---------------------------------------------------------------- Feed

void BigAdContainerHolder_133::onFirstFrame() {
    isOnline = false;
    isInit = false;
    _counter = _next = _total = 0;
    _images.clear();
    _loaders = {};
    _counterMiniAd = 0;
    mMiniAdsActive = false;
    _totalMiniAd = 0;
    _imagesMiniAd.clear();
    _loadersMiniAd = {};
    mMiniAdsReady = false;
    _delayMiniAds = 0;
    initAD();
}

void BigAdContainerHolder_133::initAD() {
    isOnline = false;
    // The random query text makes it unlikely that two fetches use the same address, so a cache
    // keyed by address does not answer with an old feed.
    XML_URL = PromoSettings::server("feedServer", kOwner) + "/reclm/mobilegames.xml?" +
              std::to_string(int32_t(randomNumber(1000, 9999)));
    // Must come before loaderHttp_ is overwritten: the old request can be cancelled only while the
    // service that started it is still on record.
    dropFetches();
    engine::Http* http = engine::Services::get().http;
    loaderHttp_ = http;
    if (!http) {
        std::cerr << "promotion panel: no HTTP service, the feed is not fetched\n";
        _loader = 0;
        return;
    }
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    _loader = http->getText(
        XML_URL,
        [weak](const std::string& body) {
            if (auto panel = alive(weak)) panel->Complete(body);
        },
        [weak](const std::string& error) {
            if (auto panel = alive(weak)) panel->errorHandler(error);
        });
}

void BigAdContainerHolder_133::dropFetches() {
    engine::Http* http = engine::Services::get().http;
    // A request number means something only to the service that issued it, so nothing is cancelled
    // when the service has been replaced since.
    if (_loader != 0 && http && http == loaderHttp_) http->cancel(_loader);
    batches_->cancelAll();
}

void BigAdContainerHolder_133::errorHandler(const std::string& error) {
    isOnline = false;
    std::cerr << "promotion feed: " << error << "; offline until the next network change\n";
}

// Built anew for each answer, so the device type, category and own ID are those in force when the
// feed arrives, not when it was requested.
FeedReader BigAdContainerHolder_133::feedReader() {
    return FeedReader(
        {SharedState::TYPE_DEVICE, SharedState::TYPE_CATEGORY, SharedState::TRACK_ID});
}

void BigAdContainerHolder_133::Complete(const std::string& body) {
    // Any answer that arrived whole lets the locked levels in, whatever it holds.
    isOnline = true;
    std::string why;
    const std::optional<FeedReader::Feed> feed = feedReader().read(body, &why);
    // A feed that cannot be parsed leaves the lists as they were, although isOnline is already
    // true by now.
    if (!feed) {
        std::cerr << "promotion feed: not well-formed XML (" << why << "), ignored\n";
        return;
    }
    _loader = 0;
    applyFeed(*feed);
}

void BigAdContainerHolder_133::applyFeed(const FeedReader::Feed& feed) {
    // Each matching category starts its list afresh; the last one stands.
    for (const auto& list : feed.bigAds) {
        // The list and its total are set before the batch starts, since LoadImages reads _images.
        // With two matching categories of 3 and 5 entries, the batch of 3 is cancelled as soon as
        // the batch of 5 starts, and _total ends at 5.
        _images = list;
        _total = int32_t(list.size());
        LoadImages();
    }
    // A feed without an active mini-ad entry leaves both fields alone; only the first frame sets
    // them back.
    if (feed.miniAdsActive) {
        mMiniAdsActive = true;
        _delayMiniAds = feed.delay;
    }
    for (const auto& list : feed.miniAds) {
        _imagesMiniAd = list;
        _totalMiniAd = int32_t(list.size());
        LoadMiniAdsImages();
    }
}

double BigAdContainerHolder_133::randomNumber(double min, double max) {
    return RandomSource::between(min, max);
}

// ---------------------------------------------------------------- Images

void BigAdContainerHolder_133::LoadImages() {
    // Capturing the bare panel is enough here: the batches call this function only while start
    // runs. The handlers it returns live longer and hold the panel weakly.
    startBatch(List::Big, _images, [this](int32_t i) { return ImageLoaded(i); });
}

void BigAdContainerHolder_133::LoadMiniAdsImages() {
    startBatch(List::Mini, _imagesMiniAd, [this](int32_t i) { return ImageMiniAdLoaded(i); });
}

void BigAdContainerHolder_133::startBatch(ImageBatches::List list,
                                          const std::vector<FeedImage>& entries,
                                          const std::function<ImageHandler(int32_t)>& handlerFor) {
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    batches_->start(list, entries, handlerFor, [weak](const std::string& error) {
        if (auto panel = alive(weak)) panel->errorHandlerImages(error);
    });
}

BigAdContainerHolder_133::ImageHandler BigAdContainerHolder_133::ImageLoaded(int32_t i) {
    return arrival(List::Big, i, &BigAdContainerHolder_133::SetupImage);
}

BigAdContainerHolder_133::ImageHandler BigAdContainerHolder_133::ImageMiniAdLoaded(int32_t i) {
    return arrival(List::Mini, i, &BigAdContainerHolder_133::miniAdsComplete);
}

BigAdContainerHolder_133::ImageHandler BigAdContainerHolder_133::arrival(
    ImageBatches::List list, int32_t i, void (BigAdContainerHolder_133::*done)()) {
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    // The batch number is fixed when the handler is made, which happens after start has raised it,
    // so it names the new batch. For three entries arriving as 2, 0, 1, arrive returns true at the
    // third, and only then does done run. An arrival from a superseded batch is not counted.
    return [weak, list, batch = batches_->current(list), i, done](engine::BitmapDataPtr pixels) {
        auto panel = alive(weak);
        if (panel && panel->batches_->arrive(list, batch, i, std::move(pixels))) ((*panel).*done)();
    };
}

void BigAdContainerHolder_133::miniAdsComplete() { mMiniAdsReady = true; }

void BigAdContainerHolder_133::errorHandlerImages(const std::string& error) {
    // The batch can no longer complete; a later feed starts a new one.
    std::cerr << "promotion picture: " << error << "\n";
}

// ---------------------------------------------------------------- Panel

void BigAdContainerHolder_133::SetupImage() {
    // An empty list requests no picture and so never completes a batch; when one does complete,
    // _total is at least 1 and the upper bound is not negative.
    _next = int32_t(randomNumber(0, _total - 1));
    if (isInit) removeShownView();
    SetImage(_next);
    // A later batch only swaps the picture. Going on would shift the art a second time and move an
    // open panel back to its closed place.
    if (isInit) return;
    isInit = true;
    if (auto ad = imageHolder()) {
        ad->addEventListener(engine::EventType::CLICK, "MouseClickHandler",
                             memberHandler(*this, &BigAdContainerHolder_133::MouseClickHandler));
        ad->buttonMode = true;
    }
    initContainer();
}

// An index without a slot, or a slot whose picture could not be read, still adds a bitmap with no
// pixels, so the next change has a child to remove. The link changes only when the index is within
// _images.
void BigAdContainerHolder_133::SetImage(int32_t i) {
    const bool inList = i >= 0 && size_t(i) < _loaders.size();
    if (auto ad = imageHolder()) {
        ad->addChild(std::make_shared<engine::Bitmap>(inList ? _loaders[size_t(i)] : nullptr));
        ad->setWidth(kPictureWidth);
        ad->setHeight(kPictureHeight);
    }
    if (i >= 0 && size_t(i) < _images.size()) _text = _images[size_t(i)].LINK;
}

void BigAdContainerHolder_133::ChangeImage() {
    removeShownView();
    // Steps through the list and wraps: with three entries, 0, 1, 2, then 0 again. An empty list
    // gives 0, and the sum is made in 64 bits so that it cannot overflow.
    _next = int64_t(_next) + 1 < int64_t(_total) ? _next + 1 : 0;
    SetImage(_next);
}

// Opens the link that SetImage stored last, which belongs to the picture on show.
void BigAdContainerHolder_133::MouseClickHandler(engine::Event&) {
    OutsideLink::open(_text.value_or(""), kOwner);
}

void BigAdContainerHolder_133::initContainer() {
    // The background and the tabs reach the screen's edges past the design area.
    for (const char* name : {"bg", "openBtn", "closeBtn"}) {
        // The shift is relative to where each part stands now, so it must run once per layout.
        if (auto p = part(name)) p->x -= SharedState::STAGEOFFSETTO0;
    }
    placeLeftEdge();
    // Closed, the panel stands one scaled stage width to the left: with a width of 800 its x is
    // -800, and opening slides it to 0.
    x = -SharedState::STAGEWIDTHScale;
    auto openBtn = part("openBtn");
    auto closeBtn = part("closeBtn");
    if (openBtn) {
        openBtn->visible = true;
        openBtn->addEventListener(engine::EventType::CLICK, "Open",
                                  memberHandler(*this, &BigAdContainerHolder_133::Open));
    }
    if (closeBtn) {
        if (auto clip = std::dynamic_pointer_cast<engine::MovieClip>(closeBtn))
            clip->gotoAndStop(1);
        closeBtn->visible = false;
        closeBtn->addEventListener(engine::EventType::CLICK, "Close",
                                   memberHandler(*this, &BigAdContainerHolder_133::Close));
    }
}

// The background's left border stands at the screen's left edge while the panel is open,
// whatever the screen's shape; its fill reaches on past it, off the screen. Art without the
// border is left as it is.
void BigAdContainerHolder_133::placeLeftEdge() const {
    auto bg = std::dynamic_pointer_cast<engine::Container>(part("bg"));
    auto edge = bg ? bg->getChildByName("leftEdge") : nullptr;
    if (!edge) return;
    const double offset = SharedState::STAGEOFFSETTO0;
    // The screen's left edge in the open panel is at `offset` (0 on screens narrower than 4:3);
    // the background, shifted by -offset, has its own origin that far to the right.
    edge->x = std::min(offset, 0.0) + offset;
}

// The shared flag and the two buttons change at once, before the slide has finished.
void BigAdContainerHolder_133::Open(engine::Event&) {
    SharedState::bigAdContainerOn = true;
    if (auto openBtn = part("openBtn")) openBtn->visible = false;
    if (auto closeBtn = part("closeBtn")) closeBtn->visible = true;
    slideTo(0);
}

void BigAdContainerHolder_133::Close(engine::Event&) {
    SharedState::bigAdContainerOn = false;
    if (auto openBtn = part("openBtn")) openBtn->visible = true;
    if (auto closeBtn = part("closeBtn")) closeBtn->visible = false;
    slideTo(-SharedState::STAGEWIDTHScale);
    // The next picture goes in as the closing slide starts, so the panel already holds it when it
    // is opened again.
    ChangeImage();
}

void BigAdContainerHolder_133::slideTo(double target) {
    // The slide started last owns the panel's x from where it is now.
    if (auto running = mTween.lock()) running->stop();
    // A slide turned round halfway, say at x = -300, starts from -300 and still takes the full
    // kSlideSeconds. The tween needs a shared pointer to the panel, so the panel must already be
    // owned by one.
    mTween = engine::Tween::start(shared_from_this(), "x", engine::Easing::regularInOut, x, target,
                                  kSlideSeconds);
}

void BigAdContainerHolder_133::removeShownView() {
    auto ad = imageHolder();
    if (ad && ad->numChildren() > 0) ad->removeChildAt(0);
}

engine::DisplayObjectPtr BigAdContainerHolder_133::part(const std::string& childName) const {
    return ArtPart::find(*this, childName, kOwner);
}

// Looks up container and then ad inside it on each call; null when either is absent, which the
// callers check.
std::shared_ptr<engine::Container> BigAdContainerHolder_133::imageHolder() const {
    auto frame = ArtPart::findAs<engine::Container>(*this, "container", kOwner);
    return frame ? ArtPart::findAs<engine::Container>(*frame, "ad", kOwner) : nullptr;
}
