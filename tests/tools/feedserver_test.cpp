// The sample feed server: the feed it serves is one the game's feed reader takes whole, its
// pictures decode at the sizes the panel and the tiles show, and a folder of one's own is
// served with its placeholder filled in and nothing outside it.
#include "FeedServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SampleFeed.h"
#include "SampleGames.h"
#include "ServerOptions.h"
#include "engine/net/ImageDecoder.h"
#include "promo/FeedReader.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

using Clock = std::chrono::steady_clock;

// A raw client socket on the server's port, connected; -1 when it cannot connect.
int connectTo(const FeedServer& server) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(server.port()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed the connection (nothing more to read, or reset).
bool closedByServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// The seconds a plain GET of the feed takes, or -1 when it fails.
double timedGet(const FeedServer& server) {
    const auto start = Clock::now();
    httplib::Client client(server.address());
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto result = client.Get("/reclm/mobilegames.xml?1234");
    if (!result || result->status != 200) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ServedFolder {
    TempFolder folder;
    FeedServer server{folder.path};
    ServedFolder() {
        writeFile(folder.path / "reclm" / "mobilegames.xml", "<f/>");
        writeFile(folder.path / "art" / "a.png", "PNG bytes");
        EXPECT_TRUE(server.bind(0));
        server.start();
    }
};

// A client that connects and says nothing, and one that sends its request a byte at a time,
// are both cut off within a few seconds; meanwhile a normal request is answered at once.
TEST(FeedServerClients, IdleAndSlowClientsAreCutOffWithinSeconds) {
    ServedFolder served;
    const int idle = connectTo(served.server);
    const int slow = connectTo(served.server);
    ASSERT_GE(idle, 0);
    ASSERT_GE(slow, 0);
    const auto start = Clock::now();
    const std::string request = "GET /reclm/mobilegames.xml HTTP/1.1\r\nHost: x\r\n\r\n";
    double idleClosed = -1, slowClosed = -1, normal = -1;
    for (size_t sent = 0; (idleClosed < 0 || slowClosed < 0) && Clock::now() - start < 8s;) {
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (normal < 0 && now > 0.3) normal = timedGet(served.server);
        if (slowClosed < 0 && sent < request.size() && now > 0.25 * double(sent)) {
            ::send(slow, request.data() + sent++, 1, MSG_NOSIGNAL);
        }
        if (idleClosed < 0 && closedByServer(idle)) idleClosed = now;
        if (slowClosed < 0 && closedByServer(slow)) slowClosed = now;
        std::this_thread::sleep_for(10ms);
    }
    ::close(idle);
    ::close(slow);
    EXPECT_GT(idleClosed, 1.0);
    EXPECT_LT(idleClosed, 4.0) << "an idle client holds its connection";
    EXPECT_GT(slowClosed, 1.0);
    EXPECT_LT(slowClosed, 4.0) << "a slow client holds its connection";
    EXPECT_GE(normal, 0);
    EXPECT_LT(normal, 1.0);
}

// Far more clients than the server holds connect and say nothing: a normal request that comes
// after them is still answered at once, and the server goes on serving after they are gone.
TEST(FeedServerClients, ManyIdleConnectionsNeverStarveANormalRequest) {
    ServedFolder served;
    std::vector<int> crowd;
    for (size_t i = 0; i < 3 * FeedServer::kMaxConnections; ++i) {
        const int fd = connectTo(served.server);
        if (fd >= 0) crowd.push_back(fd);
    }
    EXPECT_EQ(crowd.size(), 3 * FeedServer::kMaxConnections) << "connections queue, not fail";
    const double normal = timedGet(served.server);
    EXPECT_GE(normal, 0);
    EXPECT_LT(normal, 1.0);
    for (int fd : crowd) ::close(fd);
    EXPECT_GE(timedGet(served.server), 0);
}

// VmRSS of this process, in bytes.
int64_t residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

// A big file is streamed a piece at a time as the client takes it, never read whole into
// memory for the request: a client that reads the first bytes of 256 MiB and stops leaves
// the server's memory as it was.
TEST(FeedServerClients, FilesAreStreamedNotReadWhole) {
    ServedFolder served;
    const auto big = served.folder.path / "big.png";
    const int64_t size = int64_t(256) << 20;
    std::filesystem::resize_file((writeFile(big, ""), big), uintmax_t(size));  // sparse
    const int64_t before = residentBytes();
    const int fd = connectTo(served.server);
    ASSERT_GE(fd, 0);
    const std::string request = "GET /big.png HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    std::string head;
    char buffer[65536];
    const auto deadline = Clock::now() + 5s;
    while (head.size() < sizeof buffer && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, size_t(n));
    }
    std::this_thread::sleep_for(200ms);  // the server fills what the socket takes, no more
    const int64_t grown = residentBytes() - before;
    ::close(fd);
    EXPECT_NE(head.find("Content-Length: " + std::to_string(size)), std::string::npos) << head;
    EXPECT_LT(grown, int64_t(32) << 20) << "the file was read into memory";
    EXPECT_EQ(get(served.server, "/art/a.png"), std::make_pair(200, std::string("PNG bytes")));
}

// A path that decodes to a NUL (which would end the file name where the system reads it) or
// holds a broken escape is refused; escapes that make a real path are served.
TEST(FeedServerClients, PathsWithANulOrABrokenEscapeAreRefused) {
    ServedFolder served;
    const std::vector<std::pair<std::string, int>> cases = {
        {"/art/a.png%00.txt", 400}, {"/art/a.png%00", 400},      {"/%00", 400},
        {"/art/a%2", 400},          {"/art/a%zz.png", 400},      {"/art/a.png%0a", 400},
        {"/art/a%2epng", 200},      {"/%61rt/a.png?x=%00", 200},
    };
    for (const auto& [path, status] : cases) {
        EXPECT_EQ(get(served.server, path).first, status) << path;
    }
}

// A --folder that is not there stops the server with a message, rather than serving 404s.
TEST(FeedServerClients, AMissingFolderStopsTheServerWithAMessage) {
    TempFolder folder;
    const std::string command = std::string(VM_FEEDSERVER_BINARY) + " --port 0 --folder " +
                                (folder.path / "absent").string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
    EXPECT_NE(output.find("absent does not exist"), std::string::npos) << output;
}

}  // namespace
