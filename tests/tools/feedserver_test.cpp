// The sample feed server: the feed it serves is one the game's feed reader takes whole, its
// pictures decode at the sizes the panel and the tiles show, and a folder of one's own is
// served with its placeholder filled in and nothing outside it.
#include "FeedServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SampleFeed.h"
#include "SampleGames.h"
#include "ServerOptions.h"
#include "engine/net/ImageDecoder.h"
#include "promo/FeedReader.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own folder under the system's temporary directory, with a random number to keep
// runs apart, and deletes it with its contents at the end of the scope. Declared before the
// server, it outlives it, since destructors run in reverse order.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("vellamunt-feed-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The unnamed stream is closed at the end of this statement, so the bytes are written out
    // before a server reads the file.
    std::ofstream(file, std::ios::binary) << bytes;
}

// What a client gets at the path: the status and the body.
std::pair<int, std::string> get(const FeedServer& server, const std::string& path) {
    httplib::Client client(server.address());
    auto result = client.Get(path);
    // Status 0 means that no response came. No HTTP status equals it, so a failed connection fails
    // the comparison instead of dereferencing an empty result.
    return result ? std::make_pair(result->status, result->body) : std::make_pair(0, std::string());
}

// Counts the sample games with a mini or a big ad, without id 183. The test gives the reader that
// same id, so these counts are the list lengths it expects.
size_t listed(bool mini) {
    size_t n = 0;
    for (const SampleGame& game : SampleGames::all()) {
        if ((mini ? game.miniAd : game.bigAd) && game.id != "183") ++n;
    }
    return n;
}

TEST(FeedServer, TheSampleFeedIsTakenWholeAndItsPicturesDecode) {
    TempFolder folder;
    ASSERT_TRUE(SampleFeed::write(folder.path));
    FeedServer server(folder.path);
    // Port 0 asks for any free port, so the address is read only after binding.
    ASSERT_TRUE(server.bind(0));
    server.start();
    const auto [status, feed] = get(server, "/reclm/mobilegames.xml?4821");
    ASSERT_EQ(status, 200);

    // The eight device and category passes add to one set, which keeps each path once. The total
    // must therefore equal one big list plus one mini list: every pass has to name the same
    // pictures, and no two games may share one.
    std::set<std::string> pictures;
    for (const std::string device : {"android", "ios"}) {
        for (const std::string category :
             {"strategy", "hunting-shooting", "car-bike", "platformer"}) {
            SCOPED_TRACE(device + " " + category);
            std::string why;
            const auto read = FeedReader({device, category, "183"}).read(feed, &why);
            ASSERT_TRUE(read) << why;
            ASSERT_EQ(read->bigAds.size(), 1u);
            ASSERT_EQ(read->miniAds.size(), 1u);
            EXPECT_EQ(read->bigAds[0].size(), listed(false));
            EXPECT_EQ(read->miniAds[0].size(), listed(true));
            EXPECT_TRUE(read->miniAdsActive);
            EXPECT_GT(read->delay, 0);
            for (const auto* list : {&read->bigAds[0], &read->miniAds[0]}) {
                for (const FeedImage& entry : *list) {
                    // Searching backwards from position 0 can match only at the very start, so a
                    // result of 0 means that the address has this prefix.
                    EXPECT_EQ(entry.URL.rfind(server.address() + "/pictures/", 0), 0u) << entry.URL;
                    EXPECT_EQ(entry.LINK.rfind("https://games.example/" + device + "/", 0), 0u);
                    pictures.insert(entry.URL.substr(server.address().size()));
                }
            }
        }
    }
    ASSERT_EQ(pictures.size(), listed(false) + listed(true));
    for (const std::string& path : pictures) {
        SCOPED_TRACE(path);
        const auto [pictureStatus, bytes] = get(server, path);
        ASSERT_EQ(pictureStatus, 200);
        std::string why;
        const auto pixels = engine::ImageDecoder::decode(bytes, &why);
        ASSERT_TRUE(pixels) << why;
        const bool mini = path.find("/mini/") != std::string::npos;
        EXPECT_EQ(pixels->width, mini ? SampleFeed::kMiniWidth : SampleFeed::kBigWidth);
        EXPECT_EQ(pixels->height, mini ? SampleFeed::kMiniHeight : SampleFeed::kBigHeight);
    }
}

TEST(FeedServer, ServesAFolderOfOnesOwnAndNothingOutsideIt) {
    TempFolder outside;
    writeFile(outside.path / "secret.txt", "not for the feed");
    TempFolder folder;
    writeFile(folder.path / "reclm" / "mobilegames.xml",
              "<f><image URL=\"{{server}}/art/a.png\"/><image URL=\"{{server}}/b.png\"/></f>");
    writeFile(folder.path / "art" / "a.png", "PNG bytes");
    // The link lies inside the folder but leads out of it, so a check of the path's text alone
    // would not catch it.
    fs::create_symlink(outside.path / "secret.txt", folder.path / "link.txt");
    FeedServer server(folder.path);
    ASSERT_TRUE(server.bind(0));
    server.start();

    EXPECT_EQ(get(server, "/reclm/mobilegames.xml?1000").second,
              "<f><image URL=\"" + server.address() + "/art/a.png\"/><image URL=\"" +
                  server.address() + "/b.png\"/></f>");
    EXPECT_EQ(get(server, "/art/a.png"), std::make_pair(200, std::string("PNG bytes")));
    // Both folders share a parent, so this path names a file that exists: a 404 cannot come from a
    // mistyped target.
    const std::string escape = "/../" + outside.path.filename().string() + "/secret.txt";
    for (const std::string path :
         {"/b.png", "/art", escape.c_str(), "/%2e%2e/etc/passwd", "/link.txt"}) {
        EXPECT_EQ(get(server, path).first, 404) << path;
    }
}

TEST(FeedServer, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int port;
        std::string folder;
    };
    // The port rows sit at the edges of the 16-bit range: 0 passes and 65536 is one too many.
    // "80x" starts as a number but must still be refused. Port and folder are compared only in
    // accepted rows.
    const std::vector<Case> cases = {
        {{}, true, ServerOptions::kDefaultPort, ""},
        {{"--port", "0"}, true, 0, ""},
        {{"--port", "9000", "--folder", "my feed"}, true, 9000, "my feed"},
        {{"--port", "65536"}, false, 0, ""},
        {{"--port", "-1"}, false, 0, ""},
        {{"--port", "80x"}, false, 0, ""},
        {{"--port"}, false, 0, ""},
        {{"--serve"}, false, 0, ""},
    };
    for (auto& c : cases) {
        std::string error;
        const auto options = ServerOptions::parse(c.args, error);
        ASSERT_EQ(options.has_value(), c.ok) << testing::PrintToString(c.args);
        if (!options) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->port, c.port);
        EXPECT_EQ(options->folder, c.folder);
    }
}

}  // namespace
