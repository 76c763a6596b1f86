#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/BitmapData.h"
#include "promo/FeedImage.h"

namespace engine {
class Http;
}

// The pictures of the promotion panel's two lists, the big ads and the mini ads, fetched a
// batch at a time: a batch asks for the picture of every entry of its list at once, stores
// each under its entry's index and completes when every entry has had its arrival, in
// whatever order they come. A picture that is no picture we decode arrives as an empty slot; a
// failed one never arrives, so its batch never completes.
//
// Only the newest batch of a list holds connections: starting one cancels the list's earlier
// batch, whose late arrivals could otherwise land in the new slots. A picture that several
// entries show (in one list or both) is fetched and decoded once. The pictures come from
// outside: each is capped in size, and all that the lists hold together in a budget; a
// picture beyond either arrives as one we cannot read.
class ImageBatches : public std::enable_shared_from_this<ImageBatches> {
public:
    enum class List { Big, Mini };
    using Arrival = std::function<void(engine::BitmapDataPtr pixels)>;
    using Failure = std::function<void(const std::string& error)>;

    // The fields of a list that its batches fill: the panel's own, which other code reads.
    struct Slots {
        std::vector<engine::BitmapDataPtr>& loaders;
        int32_t& counter;
    };

    // Shown at 450 x 350 or 254 x 194, a picture needs no more than this.
    static constexpr int64_t kMaxPicturePixels = int64_t(1024) * 1024;
    // Both full lists at the shown sizes, a few times over.
    static constexpr int64_t kPixelBudget = 8 * kMaxPicturePixels;

    ImageBatches(Slots big, Slots mini);

    // A new batch of `list`: one empty slot per entry, no arrival counted, every entry's
    // picture asked for, each arrival handed to `arrivalFor(i)` and each failure to
    // `onFailure`. The list's earlier batch is cancelled.
    void start(List list, const std::vector<FeedImage>& entries,
               const std::function<Arrival(int32_t)>& arrivalFor, const Failure& onFailure);
    // Stores entry i's arrival in the list's slots and counts it, when it belongs to the
    // list's current batch; true when it is the arrival that completes that batch.
    bool arrive(List list, uint64_t batch, int32_t i, engine::BitmapDataPtr pixels);
    // The number of the list's current batch; 0 before the first.
    uint64_t current(List list) const;

    // Cancels both lists' batches: what is still on its way never arrives.
    void cancelAll();
    // Pictures being fetched now.
    size_t fetching() const { return fetches_.size(); }

private:
    struct ListState {
        Slots slots;
        uint64_t batch = 0;
        int32_t expected = 0;  // the entries of the current batch
    };
    struct Waiter {
        List list;
        Arrival arrival;
    };
    // One picture's request and every entry waiting for it.
    struct Fetch {
        uint64_t serial = 0;
        engine::Http* http = nullptr;
        uint64_t request = 0;
        std::vector<Waiter> waiters;
        Failure onFailure;
    };

    ListState& state(List list) { return list == List::Big ? big_ : mini_; }
    const ListState& state(List list) const { return list == List::Big ? big_ : mini_; }

    void cancel(List list);
    void request(engine::Http& http, const std::string& url, Waiter waiter,
                 const Failure& onFailure);
    void fetched(const std::string& url, uint64_t serial, engine::BitmapDataPtr pixels);
    void failed(const std::string& url, uint64_t serial, const std::string& error);
    // The fetch of `url` when it is the one numbered `serial`, taken out of the table.
    bool take(const std::string& url, uint64_t serial, Fetch& out);
    engine::BitmapDataPtr withinBudget(engine::BitmapDataPtr pixels, const std::string& url) const;
    int64_t pixelsHeld() const;

    ListState big_;
    ListState mini_;
    std::map<std::string, Fetch> fetches_;  // by address
    uint64_t nextSerial_ = 1;
};
