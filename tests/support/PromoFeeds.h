#pragma once
#include <string>
#include <vector>

#include "engine/display/BitmapData.h"
#include "promo/FeedImage.h"

// Pictures and feeds for the promotion tests.

// A PNG of w x h opaque pixels; the size tells the pictures apart in the slots.
std::string png(int w, int h);

inline int32_t widthOf(const engine::BitmapDataPtr& pixels) { return pixels ? pixels->width : 0; }

struct Entry {
    std::string id;
    std::string path;  // on the test server
    std::string link;
};

std::string imagesXml(const std::vector<Entry>& entries, const std::string& base);

// An active android feed of this game's category with these big and mini ads.
std::string feedXml(const std::string& base, const std::vector<Entry>& big,
                    const std::vector<Entry>& mini = {}, const std::string& delay = "4");

// n entries with ids 70, 71..., pictures at /PREFIX/i.png and links https://play.example/PREFIXi.
std::vector<Entry> entries(const std::string& prefix, int n);

std::vector<std::string> idsOf(const std::vector<FeedImage>& list);
