#include "promo/BigAdContainerHolder_133.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <pugixml.hpp>
#include <string_view>

#include "engine/app/Services.h"
#include "engine/app/Settings.h"
#include "engine/display/Bitmap.h"
#include "engine/net/Http.h"
#include "engine/net/UrlOpener.h"
#include "engine/tween/Easing.h"
#include "root/SharedState.h"

namespace {

using Panel = BigAdContainerHolder_133;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int32_t hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "0x" followed by hex digits and nothing else; the value may exceed 32 bits.
std::optional<double> hexNumber(std::string_view s) {
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    double value = 0;
    for (char c : s.substr(2)) {
        const int32_t d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

size_t skipDigits(std::string_view s, size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

// Digits with an optional fraction, then an optional exponent: the whole text, no sign.
bool isUnsignedDecimal(std::string_view s) {
    size_t i = skipDigits(s, 0);
    bool digits = i > 0;
    if (i < s.size() && s[i] == '.') {
        const size_t fraction = i + 1;
        i = skipDigits(s, fraction);
        digits = digits || i > fraction;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t exponent = i;
        i = skipDigits(s, exponent);
        if (i == exponent) return false;
    }
    return i == s.size();
}

std::optional<double> decimalNumber(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (!isUnsignedDecimal(s)) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Out of range is either beyond every double (infinite, so 0) or too small to matter.
    if (ec == std::errc::result_out_of_range) return 0.0;
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

int32_t wrapToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double kTwo32 = 4294967296.0;
    double wrapped = std::fmod(std::trunc(value), kTwo32);
    if (wrapped < 0) wrapped += kTwo32;
    if (wrapped >= kTwo32 / 2) wrapped -= kTwo32;
    return int32_t(wrapped);
}

std::string lowerCased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The feed's names are matched in no namespace: an element under a default namespace
// declaration is someone else's element of the same name.
bool inNoNamespace(const pugi::xml_node& node) {
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute xmlns = n.attribute("xmlns")) return *xmlns.value() == '\0';
    }
    return true;
}

template <class Fn>
void forEachChild(const pugi::xml_node& parent, const char* name, Fn fn) {
    for (pugi::xml_node child : parent.children(name)) {
        if (inNoNamespace(child)) fn(child);
    }
}

// A missing attribute never matches, whatever it is compared with.
bool attributeIs(const pugi::xml_node& node, const char* name, const std::string& value) {
    pugi::xml_attribute attribute = node.attribute(name);
    return attribute && value == attribute.value();
}

bool entryCounts(const pugi::xml_node& ad) {
    return attributeIs(ad, "TYPE", SharedState::TYPE_DEVICE) && attributeIs(ad, "ACTIVE", "true");
}

bool categoryCounts(const pugi::xml_node& cat) {
    return attributeIs(cat, "NAME", SharedState::TYPE_CATEGORY);
}

FeedImage feedImage(const pugi::xml_node& image) {
    pugi::xml_attribute id = image.attribute("ID");
    return FeedImage{id.value(), image.attribute("URL").value(), image.attribute("LINK").value(),
                     bool(id)};
}

// Our own game is not advertised to its own players.
bool isOwnGame(const FeedImage& entry) {
    return entry.hasID && lowerCased(entry.ID) == lowerCased(SharedState::TRACK_ID);
}

std::string feedServer() {
    engine::Settings* settings = engine::Services::get().settings;
    std::string server = settings ? settings->get("feedServer") : std::string();
    if (server.empty()) std::cerr << "promotion panel: no feed server is set\n";
    // The path brings its own slash.
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}

std::shared_ptr<Panel> alive(const std::weak_ptr<engine::DisplayObject>& weak) {
    return std::static_pointer_cast<Panel>(weak.lock());
}

}  // namespace

int32_t feedWholeNumber(const std::string& text) {
    const std::string_view s = trimmed(text);
    std::optional<double> value = hexNumber(s);
    if (!value) value = decimalNumber(s);
    return value ? wrapToInt32(*value) : 0;
}

std::mt19937 BigAdContainerHolder_133::randomEngine{std::random_device{}()};

BigAdContainerHolder_133::BigAdContainerHolder_133() {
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
    XML_URL = feedServer() + "/reclm/mobilegames.xml?" +
              std::to_string(int32_t(randomNumber(1000, 9999)));
    const uint64_t generation = ++_feedGeneration;
    engine::Http* http = engine::Services::get().http;
    if (!http) {
        std::cerr << "promotion panel: no HTTP service, the feed is not fetched\n";
        _loader = 0;
        return;
    }
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    auto current = [weak, generation] {
        auto panel = alive(weak);
        return panel && panel->_feedGeneration == generation ? panel : nullptr;
    };
    _loader = http->getText(
        XML_URL,
        [current](const std::string& body) {
            if (auto panel = current()) panel->Complete(body);
        },
        [current](const std::string& error) {
            if (auto panel = current()) panel->errorHandler(error);
        });
}

void BigAdContainerHolder_133::errorHandler(const std::string& error) {
    isOnline = false;
    std::cerr << "promotion feed: " << error << "; offline until the next network change\n";
}

void BigAdContainerHolder_133::Complete(const std::string& body) {
    // Any answer that arrived whole lets the locked levels in, whatever it holds.
    isOnline = true;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size());
    // No element at all (empty, blanks, plain words) is an empty feed; broken markup is no feed.
    if (!parsed && parsed.status != pugi::status_no_document_element) {
        std::cerr << "promotion feed: not well-formed XML (" << parsed.description() << " at byte "
                  << parsed.offset << "), ignored\n";
        return;
    }
    _loader = 0;
    readFeed(document.document_element());
}

void BigAdContainerHolder_133::readFeed(const pugi::xml_node& root) {
    forEachChild(root, "ads", [this](const pugi::xml_node& section) {
        forEachChild(section, "ad", [this](const pugi::xml_node& ad) { readBigAds(ad); });
    });
    forEachChild(root, "miniads", [this](const pugi::xml_node& section) {
        forEachChild(section, "ad", [this](const pugi::xml_node& ad) { readMiniAds(ad); });
    });
}

void BigAdContainerHolder_133::readBigAds(const pugi::xml_node& ad) {
    if (!entryCounts(ad)) return;
    forEachChild(ad, "cat", [this](const pugi::xml_node& cat) {
        if (!categoryCounts(cat)) return;
        fillList(cat, bigAds());
        LoadImages();
    });
}

void BigAdContainerHolder_133::readMiniAds(const pugi::xml_node& ad) {
    if (!entryCounts(ad)) return;
    mMiniAdsActive = true;
    _delayMiniAds = feedWholeNumber(ad.attribute("DELAY").value());
    forEachChild(ad, "cat", [this](const pugi::xml_node& cat) {
        if (!categoryCounts(cat)) return;
        fillList(cat, miniAds());
        LoadMiniAdsImages();
    });
}

void BigAdContainerHolder_133::fillList(const pugi::xml_node& cat, ListRefs list) {
    list.total = 0;
    list.images = {};
    forEachChild(cat, "image", [&list](const pugi::xml_node& image) {
        FeedImage entry = feedImage(image);
        if (isOwnGame(entry)) return;
        list.images.push_back(std::move(entry));
        ++list.total;
    });
}

double BigAdContainerHolder_133::randomNumber(double min, double max) {
    // 53 random bits, so r is uniform on [0, 1) and never reaches 1.
    const double high = double(randomEngine() >> 5);
    const double low = double(randomEngine() >> 6);
    const double r = (high * 67108864.0 + low) / 9007199254740992.0;
    return std::floor(r * (1 + max - min)) + min;
}

// ---------------------------------------------------------------- Images

BigAdContainerHolder_133::ListRefs BigAdContainerHolder_133::bigAds() {
    return ListRefs{_images, _total, _loaders, _counter, _batch};
}

BigAdContainerHolder_133::ListRefs BigAdContainerHolder_133::miniAds() {
    return ListRefs{_imagesMiniAd, _totalMiniAd, _loadersMiniAd, _counterMiniAd, _batchMiniAd};
}

void BigAdContainerHolder_133::LoadImages() {
    startBatch(bigAds(), [this](int32_t i) { return ImageLoaded(i); });
}

void BigAdContainerHolder_133::LoadMiniAdsImages() {
    startBatch(miniAds(), [this](int32_t i) { return ImageMiniAdLoaded(i); });
}

void BigAdContainerHolder_133::startBatch(ListRefs list,
                                          const std::function<ImageHandler(int32_t)>& handlerFor) {
    ++list.batch;
    list.counter = 0;
    // A new array: pictures of the old one stay alive while a view still shows them.
    list.loaders = std::vector<engine::BitmapDataPtr>(size_t(std::max(0, list.total)));
    if (list.total <= 0) return;
    engine::Http* http = engine::Services::get().http;
    if (!http) {
        std::cerr << "promotion panel: no HTTP service, the pictures are not fetched\n";
        return;
    }
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    for (int32_t i = 0; i < list.total; ++i) {
        const std::string url = size_t(i) < list.images.size() ? list.images[size_t(i)].URL : "";
        http->getImage(url, handlerFor(i), [weak](const std::string& error) {
            if (auto panel = alive(weak)) panel->errorHandlerImages(error);
        });
    }
}

BigAdContainerHolder_133::ImageHandler BigAdContainerHolder_133::ImageLoaded(int32_t i) {
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    return [weak, batch = _batch, i](engine::BitmapDataPtr pixels) {
        auto panel = alive(weak);
        if (panel && arrive(panel->bigAds(), batch, i, std::move(pixels))) panel->SetupImage();
    };
}

BigAdContainerHolder_133::ImageHandler BigAdContainerHolder_133::ImageMiniAdLoaded(int32_t i) {
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    return [weak, batch = _batchMiniAd, i](engine::BitmapDataPtr pixels) {
        auto panel = alive(weak);
        if (panel && arrive(panel->miniAds(), batch, i, std::move(pixels))) {
            panel->mMiniAdsReady = true;
        }
    };
}

bool BigAdContainerHolder_133::arrive(ListRefs list, uint64_t batch, int32_t i,
                                      engine::BitmapDataPtr pixels) {
    // An earlier batch's picture belongs to entries that are gone.
    if (batch != list.batch) return false;
    if (pixels && i >= 0 && size_t(i) < list.loaders.size())
        list.loaders[size_t(i)] = std::move(pixels);
    ++list.counter;
    return list.counter == list.total;
}

void BigAdContainerHolder_133::errorHandlerImages(const std::string& error) {
    // The batch can no longer complete; a later feed starts a new one.
    std::cerr << "promotion picture: " << error << "\n";
}

// ---------------------------------------------------------------- Panel

void BigAdContainerHolder_133::SetupImage() {
    _next = int32_t(randomNumber(0, _total - 1));
    if (isInit) removeShownView();
    SetImage(_next);
    if (isInit) return;
    isInit = true;
    if (auto ad = imageHolder()) {
        ad->addEventListener(engine::EventType::CLICK, "MouseClickHandler",
                             clickHandler(&BigAdContainerHolder_133::MouseClickHandler));
        ad->buttonMode = true;
    }
    initContainer();
}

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
    _next = int64_t(_next) + 1 < int64_t(_total) ? _next + 1 : 0;
    SetImage(_next);
}

void BigAdContainerHolder_133::MouseClickHandler(engine::Event&) {
    engine::UrlOpener* urls = engine::Services::get().urls;
    if (!urls) {
        std::cerr << "promotion panel: no way to open " << _text.value_or("") << "\n";
        return;
    }
    urls->open(_text.value_or(""), "_blank");
}

void BigAdContainerHolder_133::initContainer() {
    // The background and the tabs reach the screen's edges past the design area.
    for (const char* name : {"bg", "openBtn", "closeBtn"}) {
        if (auto p = part(name)) p->x -= SharedState::STAGEOFFSETTO0;
    }
    x = -SharedState::STAGEWIDTHScale;
    auto openBtn = part("openBtn");
    auto closeBtn = part("closeBtn");
    if (openBtn) {
        openBtn->visible = true;
        openBtn->addEventListener(engine::EventType::CLICK, "Open",
                                  clickHandler(&BigAdContainerHolder_133::Open));
    }
    if (closeBtn) {
        if (auto clip = std::dynamic_pointer_cast<engine::MovieClip>(closeBtn))
            clip->gotoAndStop(1);
        closeBtn->visible = false;
        closeBtn->addEventListener(engine::EventType::CLICK, "Close",
                                   clickHandler(&BigAdContainerHolder_133::Close));
    }
}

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
    ChangeImage();
}

void BigAdContainerHolder_133::slideTo(double target) {
    // The slide started last owns the panel's x from where it is now.
    if (auto running = mTween.lock()) running->stop();
    mTween = engine::Tween::start(shared_from_this(), "x", engine::Easing::regularInOut, x, target,
                                  kSlideSeconds);
}

void BigAdContainerHolder_133::removeShownView() {
    auto ad = imageHolder();
    if (ad && ad->numChildren() > 0) ad->removeChildAt(0);
}

engine::DisplayObjectPtr BigAdContainerHolder_133::part(const std::string& childName) const {
    engine::DisplayObjectPtr found = getChildByName(childName);
    if (!found) std::cerr << "promotion panel: the art has no child '" << childName << "'\n";
    return found;
}

std::shared_ptr<engine::Container> BigAdContainerHolder_133::imageHolder() const {
    auto frame = std::dynamic_pointer_cast<engine::Container>(part("container"));
    auto ad = frame ? frame->child<engine::Container>("ad") : nullptr;
    if (frame && !ad)
        std::cerr << "promotion panel: the art has no picture holder 'container.ad'\n";
    return ad;
}

engine::EventDispatcher::Handler BigAdContainerHolder_133::clickHandler(
    void (BigAdContainerHolder_133::*method)(engine::Event&)) {
    std::weak_ptr<engine::DisplayObject> weak = weak_from_this();
    return [weak, method](engine::Event& click) {
        if (auto panel = alive(weak)) ((*panel).*method)(click);
    };
}
