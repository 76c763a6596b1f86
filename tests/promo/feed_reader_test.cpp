// The feed reader on plain strings: which entries a feed gives a device type and category,
// the caps on what it takes from outside, texts that are no feed, and the DELAY numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "promo/FeedNumber.h"
#include "promo/FeedReader.h"

namespace {

using Lists = std::vector<std::vector<std::string>>;

// Shared by the tests below. The last value is the game's own ID: an image that carries it is left
// out of the lists, as 183 is from between 12 and 40 in the first test.
const FeedReader kAndroid({"android", "car-bike", "183"});

// URL and LINK are built from the ID, so a test can predict both. Nothing is escaped, so an ID
// must be free of quotes, ampersands and angle brackets.
std::string image(const std::string& id) {
    return "<image ID=\"" + id + "\" URL=\"https://pictures.example/" + id +
           ".png\" LINK=\"https://games.example/" + id + "\"/>";
}

// Both ends are included: images(0, 2) gives three entries. A range with from above to gives an
// empty string.
std::string images(int from, int to) {
    std::string xml;
    for (int i = from; i <= to; ++i) xml += image(std::to_string(i));
    return xml;
}

std::string cat(const std::string& name, const std::string& body) {
    return "<cat NAME=\"" + name + "\">" + body + "</cat>";
}

// The attributes go in as raw XML, so the caller writes the quotes and the spaces between them.
std::string ad(const std::string& attributes, const std::string& body) {
    return "<ad " + attributes + ">" + body + "</ad>";
}

// An empty inner list is kept, so a category that gave an empty list compares unequal to one that
// gave no list.
Lists idsOf(const std::vector<std::vector<FeedImage>>& lists) {
    Lists ids;
    for (auto& list : lists) {
        ids.emplace_back();
        for (auto& entry : list) ids.back().push_back(entry.ID);
    }
    return ids;
}

// A failed read is reported with the reader's reason, and the caller goes on with an empty Feed.
// EXPECT is needed here because gtest's ASSERT macros work only in functions that return void.
// Callers must therefore check sizes before they index a list.
FeedReader::Feed readWhole(const FeedReader& reader, const std::string& xml) {
    std::string why;
    auto feed = reader.read(xml, &why);
    EXPECT_TRUE(feed.has_value()) << why;
    return feed.value_or(FeedReader::Feed{});
}

TEST(FeedReader, GivesEachMatchingCategoryItsOwnListInDocumentOrder) {
    const std::string xml =
        "<feed><ads>" +
        ad("TYPE=\"android\" ACTIVE=\"true\"",
           cat("strategy", image("1")) + cat("car-bike", image("12") + image("183") + image("40")) +
               cat("car-bike", image("7"))) +
        ad("TYPE=\"ios\" ACTIVE=\"true\"", cat("car-bike", image("2"))) + "</ads><miniads>" +
        ad("TYPE=\"android\" ACTIVE=\"true\" DELAY=\"5\"",
           cat("car-bike", image("8") + image("9"))) +
        ad("TYPE=\"android\" ACTIVE=\"true\" DELAY=\"0x0A\"", cat("platformer", image("3"))) +
        ad("TYPE=\"android\" ACTIVE=\"false\" DELAY=\"11\"", cat("car-bike", image("4"))) +
        "</miniads></feed>";
    const FeedReader::Feed feed = readWhole(kAndroid, xml);
    EXPECT_EQ(idsOf(feed.bigAds), (Lists{{"12", "40"}, {"7"}}));
    EXPECT_EQ(idsOf(feed.miniAds), (Lists{{"8", "9"}}));
    EXPECT_TRUE(feed.miniAdsActive);
    EXPECT_EQ(feed.delay, 10);  // the last active entry's, though it gave no list
    // Ends the test before the lines below could index past the end of a short list.
    ASSERT_EQ(feed.bigAds[0].size(), 2u);
    EXPECT_EQ(feed.bigAds[0][1].URL, "https://pictures.example/40.png");
    EXPECT_EQ(feed.bigAds[0][1].LINK, "https://games.example/40");

    // The same document read for another device type and category.
    const FeedReader::Feed ios = readWhole(FeedReader({"ios", "car-bike", "183"}), xml);
    EXPECT_EQ(idsOf(ios.bigAds), (Lists{{"2"}}));
    EXPECT_TRUE(ios.miniAds.empty());
    EXPECT_FALSE(ios.miniAdsActive);
}

TEST(FeedReader, TakesABoundedShareOfWhatAFeedHolds) {
    // A category of 40 entries gives its first 16, the game's own not among them.
    const FeedReader::Feed big =
        readWhole(kAndroid, "<f><ads>" +
                                ad("TYPE=\"android\" ACTIVE=\"true\"",
                                   cat("car-bike", images(0, 2) + image("183") + images(3, 38))) +
                                "</ads></f>");
    ASSERT_EQ(big.bigAds.size(), 1u);
    ASSERT_EQ(big.bigAds[0].size(), FeedReader::kMaxEntries);
    EXPECT_EQ(big.bigAds[0].front().ID, "0");
    EXPECT_EQ(big.bigAds[0].back().ID, "15");

    // Ten matching categories: the last few are kept, the very last one standing at the end.
    std::string cats;
    for (int i = 0; i < 10; ++i) cats += cat("car-bike", image("c" + std::to_string(i)));
    const FeedReader::Feed many = readWhole(
        kAndroid, "<f><miniads>" + ad("TYPE=\"android\" ACTIVE=\"true\"", cats) + "</miniads></f>");
    ASSERT_EQ(many.miniAds.size(), FeedReader::kMaxCategories);
    EXPECT_EQ(idsOf(many.miniAds).back(), (std::vector<std::string>{"c9"}));
    // From c6 to c9 is four lists, so this cap drops from the front, while the cap on entries
    // drops from the end.
    EXPECT_EQ(idsOf(many.miniAds).front(), (std::vector<std::string>{"c6"}));
}

TEST(FeedReader, TextsThatAreNoFeed) {
    struct Case {
        std::string name;
        std::string text;
        bool wellFormed;
    };
    // Only broken markup makes the read fail; text without markup or with foreign elements gives
    // an empty feed. The picture's length of 10 is passed explicitly because a string built from
    // the bare literal would stop at its first zero byte.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"white space", " \n\t ", true},
        {"words without markup", "down for maintenance", true},
        {"a picture's bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), true},
        {"another document", "<html><body><ads/></body></html>", true},
        {"a tag left open", "<feed><ads><ad TYPE=\"android\" ACTIVE=\"true\"></ads>", false},
        {"mismatched tags", "<a></b>", false},
        {"an attribute without quotes", "<feed TYPE=android/>", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto feed = kAndroid.read(c.text, &why);
        // Once this holds, the branch taken below matches wellFormed. A mismatch ends the whole
        // test, and the trace names the case.
        ASSERT_EQ(feed.has_value(), c.wellFormed);
        if (feed) {
            EXPECT_TRUE(feed->bigAds.empty());
            EXPECT_TRUE(feed->miniAds.empty());
            EXPECT_FALSE(feed->miniAdsActive);
        } else {
            EXPECT_NE(why.find("at byte"), std::string::npos) << why;
        }
    }
}

// Blanks around the number are trimmed, and the rest must be one complete number or the result is
// 0. Fractions are cut toward zero, and hex takes no sign. Values beyond 32 bits wrap modulo
// 4294967296: 4294967301 leaves 5, and -4294967295.9 is cut to -4294967295 and then wraps to 1. A
// number too large for a double, such as 1e400, gives 0.
TEST(FeedWholeNumber, ReadsDelayTexts) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"5", 5},
        {"2.9", 2},
        {"-2.9", -2},
        {"0x0A", 10},
        {"0XfF", 255},
        {"", 0},
        {"word", 0},
        {"  7 \n\t", 7},
        {"+3", 3},
        {"1e3", 1000},
        {"1.5E+1", 15},
        {"25e-1", 2},
        {".9", 0},
        {"5.", 5},
        {"-0", 0},
        {"e3", 0},
        {"1e", 0},
        {".", 0},
        {"-", 0},
        {"0x", 0},
        {"0x1G", 0},
        {"-0x10", 0},
        {"5 5", 0},
        {"1,5", 0},
        {"5s", 0},
        {"Infinity", 0},
        {"NaN", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {"1e-400", 0},
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"4294967301", 5},
        {"-2147483649", 2147483647},
        {"0x100000005", 5},
        {"-4294967295.9", 1},
    };
    // The quotes in the message make empty and blank texts visible when a case fails.
    for (auto& [text, expected] : cases)
        EXPECT_EQ(FeedNumber::whole(text), expected) << "'" << text << "'";
}

}  // namespace
