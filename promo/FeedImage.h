#pragma once
#include <string>

// One `image` of the promotion feed, taken whole: a missing attribute reads as empty text.
struct FeedImage {
    std::string ID;
    std::string URL;
    std::string LINK;
    bool hasID = false;
};
