/*
 * Turns the text of a promotion feed into lists of images, kept apart for big ads and mini ads.
 * read() parses the text and goes from the document element through its sections to each ad. Ads
 * that do not count are dropped there; readCategories and readList build the lists from the rest.
 * Children are looked up through forEachChild, so the namespace rule holds at each level below the
 * root. One Feed is passed down by reference and filled on the way, while the reader itself stays
 * unchanged.
 */
#include "promo/FeedReader.h"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>

#include "promo/FeedNumber.h"

namespace {

std::string lowerCased(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so each char goes in as
    // unsigned.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The feed's names are matched in no namespace: an element under a default namespace
// declaration is someone else's element of the same name.
bool inNoNamespace(const pugi::xml_node& node) {
    // The nearest xmlns decides, and an empty one undoes an outer one: under a root with
    // xmlns="x", an ads element with xmlns="" still counts, and so do its children.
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
    // A missing attribute reads as an empty string, so without the first test it would equal an
    // empty audience field.
    return attribute && value == attribute.value();
}

FeedImage feedImage(const pugi::xml_node& image) {
    pugi::xml_attribute id = image.attribute("ID");
    return FeedImage{id.value(), image.attribute("URL").value(), image.attribute("LINK").value(),
                     bool(id)};
}

}  // namespace

FeedReader::FeedReader(Audience audience) : audience_(std::move(audience)) {}

std::optional<FeedReader::Feed> FeedReader::read(const std::string& text, std::string* why) const {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    // No element at all (empty, blanks, plain words) is an empty feed; broken markup is no feed.
    if (!parsed && parsed.status != pugi::status_no_document_element) {
        if (why) {
            *why = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
        }
        return std::nullopt;
    }
    Feed feed;
    // Without any element this is a null node; the loops below then find no children and the feed
    // stays empty.
    const pugi::xml_node root = document.document_element();
    forEachChild(root, "ads", [&](const pugi::xml_node& section) {
        forEachChild(section, "ad", [&](const pugi::xml_node& ad) { readBigAds(ad, feed); });
    });
    forEachChild(root, "miniads", [&](const pugi::xml_node& section) {
        forEachChild(section, "ad", [&](const pugi::xml_node& ad) { readMiniAds(ad, feed); });
    });
    return feed;
}

void FeedReader::readBigAds(const pugi::xml_node& ad, Feed& feed) const {
    if (entryCounts(ad)) readCategories(ad, feed.bigAds);
}

void FeedReader::readMiniAds(const pugi::xml_node& ad, Feed& feed) const {
    if (!entryCounts(ad)) return;
    // Set before the categories are read: an active ad with no matching category still turns the
    // mini ads on.
    feed.miniAdsActive = true;
    feed.delay = FeedNumber::whole(ad.attribute("DELAY").value());
    readCategories(ad, feed.miniAds);
}

void FeedReader::readCategories(const pugi::xml_node& ad,
                                std::vector<std::vector<FeedImage>>& lists) const {
    forEachChild(ad, "cat", [&](const pugi::xml_node& cat) {
        if (!attributeIs(cat, "NAME", audience_.category)) return;
        // The limit spans all the ads of a section, as they share `lists`. With a limit of 4, a
        // fifth match pushes out the first and leaves 2 to 5.
        if (lists.size() == kMaxCategories) lists.erase(lists.begin());
        lists.push_back(readList(cat));
    });
}

std::vector<FeedImage> FeedReader::readList(const pugi::xml_node& cat) const {
    std::vector<FeedImage> list;
    forEachChild(cat, "image", [&](const pugi::xml_node& image) {
        FeedImage entry = feedImage(image);
        // The game's own entry takes no place: if it is third of 20 images, the list gets images
        // 1, 2 and 4 to 17.
        if (list.size() < kMaxEntries && !isOwnGame(entry)) list.push_back(std::move(entry));
    });
    return list;
}

bool FeedReader::entryCounts(const pugi::xml_node& ad) const {
    return attributeIs(ad, "TYPE", audience_.device) && attributeIs(ad, "ACTIVE", "true");
}

bool FeedReader::isOwnGame(const FeedImage& entry) const {
    // An image without an ID is kept even when the own id is empty.
    return entry.hasID && lowerCased(entry.ID) == lowerCased(audience_.ownId);
}
