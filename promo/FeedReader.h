#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "promo/FeedImage.h"

namespace pugi {
class xml_node;
}

// Reads the promotion feed, an XML document of games to promote, for one device type and one
// category of game:
//
//   <anyRoot>
//     <ads>     <ad TYPE="android" ACTIVE="true">           <cat NAME="car-bike">
//                 <image ID="12" URL="https://..." LINK="https://..."/> ... </cat> </ad> </ads>
//     <miniads> <ad TYPE="android" ACTIVE="true" DELAY="5"> <cat NAME="car-bike"> ...
//   </anyRoot>
//
// An `ad` counts when its TYPE is the device type and its ACTIVE is "true", exactly; a `cat`
// when its NAME is the category. Names are matched as direct children in no namespace. An
// `image` whose ID is the game's own (case ignored) goes into no list: the game does not
// advertise itself.
class FeedReader {
public:
    // Whom the feed is read for.
    struct Audience {
        std::string device;
        std::string category;
        std::string ownId;
    };

    // What one feed holds for the audience.
    struct Feed {
        // One list per matching category, in document order. Each one replaces the list
        // before it, so the last one stands.
        std::vector<std::vector<FeedImage>> bigAds;
        std::vector<std::vector<FeedImage>> miniAds;
        // Whether some active mini-ad entry of the device type is there, and the last such
        // entry's DELAY in seconds.
        bool miniAdsActive = false;
        int32_t delay = 0;
    };

    // A feed is outside data: a list takes at most this many entries from a category (the
    // first ones), and a section keeps only its last few matching categories, since each
    // would only replace the one before.
    static constexpr size_t kMaxEntries = 16;
    static constexpr size_t kMaxCategories = 4;

    explicit FeedReader(Audience audience);

    // The feed in `text`; nullopt when the text is not well-formed XML, and then `why` (when
    // given) says where. Text without any element is a feed that holds nothing.
    std::optional<Feed> read(const std::string& text, std::string* why = nullptr) const;

private:
    void readBigAds(const pugi::xml_node& ad, Feed& feed) const;
    void readMiniAds(const pugi::xml_node& ad, Feed& feed) const;
    void readCategories(const pugi::xml_node& ad, std::vector<std::vector<FeedImage>>& lists) const;
    std::vector<FeedImage> readList(const pugi::xml_node& cat) const;
    bool entryCounts(const pugi::xml_node& ad) const;
    bool isOwnGame(const FeedImage& entry) const;

    Audience audience_;
};
