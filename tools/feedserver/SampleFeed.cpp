/*
 * Builds the sample feed's text and fills a folder with it and its pictures. The text nests
 * sections, devices, categories and games, while write() makes the folders first, then writes the
 * feed, then draws a picture for each list a game is in. picturePath() gives both the addresses in
 * the feed and the file names on disk, which is what keeps them matching.
 */
#include "SampleFeed.h"

#include <fstream>
#include <iostream>
#include <system_error>

#include "FeedServer.h"
#include "PosterPainter.h"
#include "SampleGames.h"

namespace {

const char* const kCategories[] = {"strategy", "hunting-shooting", "car-bike", "platformer"};
const char* const kDevices[] = {"android", "ios"};
constexpr int kMiniAdDelaySeconds = 5;

std::string picturePath(const std::string& list, const SampleGame& game) {
    return "/pictures/" + list + "/" + game.slug + ".png";
}

std::string image(const SampleGame& game, const std::string& list, const std::string& device) {
    // Values enter the attributes unescaped, so ids and slugs must hold no quotes, ampersands or
    // angle brackets.
    return "        <image ID=\"" + game.id + "\" URL=\"" + FeedServer::kPlaceholder +
           picturePath(list, game) + "\" LINK=\"https://games.example/" + device + "/" + game.slug +
           "\"/>\n";
}

// One `ad` entry: every category lists the games of the list, its own first.
std::string adEntry(const std::string& device, bool mini) {
    std::string xml = "    <ad TYPE=\"" + device + "\" ACTIVE=\"true\"" +
                      (mini ? " DELAY=\"" + std::to_string(kMiniAdDelaySeconds) + "\"" : "") +
                      ">\n";
    for (const char* category : kCategories) {
        xml += "      <cat NAME=\"" + std::string(category) + "\">\n";
        // Two passes put the category's own games first and the others after, each pass in table
        // order. The mini list for "strategy" runs 331, then 312, 314, 183, 321.
        for (const bool own : {true, false}) {
            for (const SampleGame& game : SampleGames::all()) {
                const bool listed = mini ? game.miniAd : game.bigAd;
                if (listed && (game.category == category) == own)
                    xml += image(game, mini ? "mini" : "big", device);
            }
        }
        xml += "      </cat>\n";
    }
    return xml + "    </ad>\n";
}

std::string section(const std::string& name, bool mini) {
    std::string xml = "  <" + name + ">\n";
    for (const char* device : kDevices) xml += adEntry(device, mini);
    return xml + "  </" + name + ">\n";
}

bool makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // Folders that already exist are no error, so the sample can be written over an earlier one.
    std::filesystem::create_directories(folder, error);
    if (error)
        std::cerr << "vm_feedsample: cannot make " << folder << ": " << error.message() << "\n";
    return !error;
}

}  // namespace

std::string SampleFeed::xml() {
    // The placeholder inside this XML comment is replaced too when the feed is served, just like
    // those in the picture addresses.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<!-- Vellamunt's sample promotion feed: made-up games. The feed server puts its own "
           "address in place of " +
           FeedServer::kPlaceholder + ". -->\n<promotions>\n" + section("ads", false) +
           section("miniads", true) + "</promotions>\n";
}

bool SampleFeed::write(const std::filesystem::path& folder) {
    const std::filesystem::path feed = folder / "reclm" / "mobilegames.xml";
    if (!makeFolder(feed.parent_path()) || !makeFolder(folder / "pictures" / "big") ||
        !makeFolder(folder / "pictures" / "mini")) {
        return false;
    }
    std::ofstream out(feed, std::ios::binary);
    out << xml();
    // Flushing brings buffered write errors to light before the check; a failed open is caught
    // here as well.
    if (!out.flush()) {
        std::cerr << "vm_feedsample: cannot write " << feed << "\n";
        return false;
    }
    bool ok = true;
    for (const SampleGame& game : SampleGames::all()) {
        // picturePath() begins with a slash, so it is appended as text; joining it as a path would
        // throw the folder away.
        const std::string base = folder.string();
        // The results are gathered with &=, which always evaluates its right side: one failed
        // picture makes the result false but the rest are still drawn.
        if (game.bigAd)
            ok &= PosterPainter::writePng(game, kBigWidth, kBigHeight,
                                          base + picturePath("big", game));
        if (game.miniAd)
            ok &= PosterPainter::writePng(game, kMiniWidth, kMiniHeight,
                                          base + picturePath("mini", game));
    }
    return ok;
}
