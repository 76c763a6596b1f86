#include "promo/ImageBatches.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "engine/app/Services.h"
#include "engine/net/Http.h"

namespace {

int64_t areaOf(const engine::BitmapData& pixels) {
    return int64_t(pixels.width) * int64_t(pixels.height);
}

}  // namespace

ImageBatches::ImageBatches(Slots big, Slots mini) : big_{big}, mini_{mini} {}

uint64_t ImageBatches::current(List list) const { return state(list).batch; }

void ImageBatches::start(List list, const std::vector<FeedImage>& entries,
                         const std::function<Arrival(int32_t)>& arrivalFor,
                         const Failure& onFailure) {
    cancel(list);
    ListState& s = state(list);
    ++s.batch;
    s.expected = int32_t(entries.size());
    s.slots.counter = 0;
    // A new array: the pictures of the old one stay alive while a view still shows them.
    s.slots.loaders = std::vector<engine::BitmapDataPtr>(entries.size());
    if (entries.empty()) return;
    engine::Http* http = engine::Services::get().http;
    if (!http) {
        std::cerr << "promotion pictures: no HTTP service, the pictures are not fetched\n";
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        request(*http, entries[i].URL, Waiter{list, arrivalFor(int32_t(i))}, onFailure);
    }
}

void ImageBatches::request(engine::Http& http, const std::string& url, Waiter waiter,
                           const Failure& onFailure) {
    auto [it, isNew] = fetches_.try_emplace(url);
    Fetch& fetch = it->second;
    fetch.waiters.push_back(std::move(waiter));
    if (!isNew) return;
    fetch.serial = nextSerial_++;
    fetch.http = &http;
    fetch.onFailure = onFailure;
    std::weak_ptr<ImageBatches> weak = weak_from_this();
    const uint64_t serial = fetch.serial;
    // A picture that claims more is never decoded: it arrives as one we cannot read.
    const int64_t maxPixels =
        std::clamp<int64_t>(kPixelBudget - pixelsHeld(), 0, kMaxPicturePixels);
    fetch.request = http.getImage(
        url,
        [weak, url, serial](engine::BitmapDataPtr pixels) {
            if (auto self = weak.lock()) self->fetched(url, serial, std::move(pixels));
        },
        [weak, url, serial](const std::string& error) {
            if (auto self = weak.lock()) self->failed(url, serial, error);
        },
        maxPixels);
}

bool ImageBatches::arrive(List list, uint64_t batch, int32_t i, engine::BitmapDataPtr pixels) {
    ListState& s = state(list);
    // An earlier batch's picture belongs to entries that are gone.
    if (batch != s.batch) return false;
    if (pixels && i >= 0 && size_t(i) < s.slots.loaders.size())
        s.slots.loaders[size_t(i)] = std::move(pixels);
    ++s.slots.counter;
    return s.slots.counter == s.expected;
}

void ImageBatches::cancel(List list) {
    engine::Http* http = engine::Services::get().http;
    for (auto it = fetches_.begin(); it != fetches_.end();) {
        auto& waiters = it->second.waiters;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [list](const Waiter& w) { return w.list == list; }),
                      waiters.end());
        if (!waiters.empty()) {
            ++it;
            continue;
        }
        // Only the service that started a request can cancel it; another one's is let run
        // out, its answer going to a fetch that is no longer in the table.
        if (http && it->second.http == http) http->cancel(it->second.request);
        it = fetches_.erase(it);
    }
}

void ImageBatches::cancelAll() {
    cancel(List::Big);
    cancel(List::Mini);
}

bool ImageBatches::take(const std::string& url, uint64_t serial, Fetch& out) {
    const auto it = fetches_.find(url);
    if (it == fetches_.end() || it->second.serial != serial) return false;
    out = std::move(it->second);
    fetches_.erase(it);
    return true;
}

void ImageBatches::fetched(const std::string& url, uint64_t serial, engine::BitmapDataPtr pixels) {
    Fetch fetch;
    if (!take(url, serial, fetch)) return;
    pixels = withinBudget(std::move(pixels), url);
    for (Waiter& waiter : fetch.waiters) waiter.arrival(pixels);
}

void ImageBatches::failed(const std::string& url, uint64_t serial, const std::string& error) {
    Fetch fetch;
    if (take(url, serial, fetch) && fetch.onFailure) fetch.onFailure(error);
}

engine::BitmapDataPtr ImageBatches::withinBudget(engine::BitmapDataPtr pixels,
                                                 const std::string& url) const {
    // Each picture was capped when it was asked for; those that arrive together may still
    // overrun what is left.
    if (pixels && pixelsHeld() + areaOf(*pixels) > kPixelBudget) {
        std::cerr << "promotion pictures: " << url
                  << " does not fit in what the pictures may hold together\n";
        return nullptr;
    }
    return pixels;
}

int64_t ImageBatches::pixelsHeld() const {
    // A picture in both lists is held once.
    std::set<const engine::BitmapData*> seen;
    int64_t held = 0;
    for (const ListState* s : {&big_, &mini_}) {
        for (const auto& pixels : s->slots.loaders) {
            if (pixels && seen.insert(pixels.get()).second) held += areaOf(*pixels);
        }
    }
    return held;
}
