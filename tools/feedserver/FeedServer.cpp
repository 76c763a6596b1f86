/*
 * Answers GET requests on loopback with bytes read from one folder. A single catch-all handler
 * passes each GET to serve(), which has read() turn the path into file contents and answers 404
 * when there are none. bind() must succeed before listen() or start(), because it settles the port
 * that address() writes into the feed. Files are read again for each request, so a change on disk
 * shows without a restart.
 */
#include "FeedServer.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

namespace {

std::string contentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".xml") return "text/xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search goes on after the inserted text, so a replacement that itself held `what` is not
    // expanded again.
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Whether `inner` lies in `outer`, both canonical.
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Whole path components are compared, not characters: /data/feed2 is not within /data/feed
    // although the text begins alike.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

FeedServer::FeedServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    // The game asks for every picture at once and keeps its connections for later: a worker
    // of ours waiting on an idle one would hold the others back for seconds.
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response);
    });
}

FeedServer::~FeedServer() { stop(); }

bool FeedServer::bind(int port) {
    // Both ways of binding end in one number, the port in use or -1, so address() names the real
    // port even when 0 was asked for.
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                      : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) std::cerr << "vm_feedserver: cannot listen on port " << port << "\n";
    return port_ > 0;
}

std::string FeedServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FeedServer::listen() { server_.listen_after_bind(); }

void FeedServer::start() {
    thread_ = std::thread([this] { listen(); });
    // stop() does nothing to a server that is not listening yet.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FeedServer::stop() {
    server_.stop();
    // The thread is not joinable after a plain listen() or an earlier stop(), so the destructor
    // can call stop() again.
    if (thread_.joinable()) thread_.join();
}

void FeedServer::serve(const httplib::Request& request, httplib::Response& response) const {
    std::optional<std::string> body = read(request.path);
    if (!body) {
        response.status = 404;
        response.set_content("not here\n", "text/plain");
        return;
    }
    // Only the feed is rewritten; other files go out byte for byte.
    if (request.path == kFeedPath) replaceAll(*body, kPlaceholder, address());
    response.set_content(*body, contentType(request.path).c_str());
}

std::optional<std::string> FeedServer::read(const std::string& path) const {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder_, error);
    if (error || path.empty() || path.front() != '/') return std::nullopt;
    // relative_path() drops the leading slash, since joining an absolute path would discard the
    // root. Symbolic links and ".." are resolved before isWithin() compares, so "/../x" becomes a
    // neighbour of the root and is refused.
    const std::filesystem::path file = std::filesystem::weakly_canonical(
        root / std::filesystem::path(path).relative_path(), error);
    if (error || !isWithin(file, root) || !std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A failed open shows here. An empty file marks `bytes` as failed, not `in`, so it is still
    // answered with an empty body.
    if (!in) return std::nullopt;
    return bytes.str();
}
