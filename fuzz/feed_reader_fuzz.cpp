// The promotion feed reader on any bytes a feed server answers: it either refuses the text as
// not well-formed, saying where, or gives lists within its caps that never hold the game itself.
#include <algorithm>
#include <cctype>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "promo/FeedNumber.h"
#include "promo/FeedReader.h"

namespace {

const FeedReader::Audience kAudience{"android", "car-bike", "183"};

bool isOwnGame(const FeedImage& entry) {
    std::string id = entry.ID;
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return entry.hasID && id == kAudience.ownId;
}

void checkLists(const std::vector<std::vector<FeedImage>>& lists) {
    fuzzCheck(lists.size() <= FeedReader::kMaxCategories, "a section keeps its last few lists");
    for (const auto& list : lists) {
        fuzzCheck(list.size() <= FeedReader::kMaxEntries, "a list takes a bounded share");
        fuzzCheck(std::none_of(list.begin(), list.end(), isOwnGame), "the game is not in a list");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FeedNumber::whole(text);
    std::string why;
    const auto feed = FeedReader(kAudience).read(text, &why);
    if (!feed) {
        fuzzCheck(why.find("at byte") != std::string::npos, "a refusal says where");
        return 0;
    }
    checkLists(feed->bigAds);
    checkLists(feed->miniAds);
    fuzzCheck(feed->miniAdsActive || (feed->miniAds.empty() && feed->delay == 0),
              "mini-ad lists and a delay come only from an active entry");
    return 0;
}
