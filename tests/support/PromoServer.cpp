/*
 * Answers HTTP requests with what a test has prepared, from a listening thread that the
 * constructor starts and the destructor joins. serve() records the target and copies the matching
 * answer under mutex_, then waits at the answer's gate, if it has one. A hold() belongs after the
 * put() of the same path, because put() replaces the whole answer, gate included.
 */
#include "support/PromoServer.h"

#include <algorithm>
#include <chrono>

#include "support/PromoFeeds.h"

PromoServer::PromoServer() {
    server_.set_keep_alive_max_count(1);  // a thread per connection: never hold one idle
    server_.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only stops a server that already runs: a short test must not outpace it.
    while (port_ > 0 && !server_.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PromoServer::~PromoServer() {
    // A handler still waiting at a closed gate would keep the listening thread from ending, and
    // join() would hang.
    openAllGates();
    server_.stop();
    thread_.join();
}

void PromoServer::feeds(std::vector<Answer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    feeds_ = std::move(answers);
    feedsServed_ = 0;
}

void PromoServer::put(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(answer);
}

void PromoServer::picture(const std::string& path, int w, int h) {
    put(path, Answer{200, png(w, h), "image/png", {}});
}

GatePtr PromoServer::hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto gate = std::make_shared<Gate>();
    routes_[path].gate = gate;
    gates_.push_back(gate);
    return gate;
}

GatePtr PromoServer::holdFeed(Answer& answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The gate goes into the caller's answer, so call this before that answer is copied into
    // feeds().
    answer.gate = std::make_shared<Gate>();
    gates_.push_back(answer.gate);
    return answer.gate;
}

std::vector<std::string> PromoServer::feedTargets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return feedTargets_;
}

std::vector<std::string> PromoServer::otherTargets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return otherTargets_;
}

void PromoServer::serve(const httplib::Request& req, httplib::Response& res) {
    Answer answer{404, "missing", "text/plain", {}};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (req.path == kFeedPath) {
            feedTargets_.push_back(req.target);
            // With two answers the index runs 0, 1, 1: the counter keeps rising and min() holds it
            // at the last.
            if (!feeds_.empty()) answer = feeds_[std::min(feedsServed_++, feeds_.size() - 1)];
        } else {
            otherTargets_.push_back(req.target);
            if (auto it = routes_.find(req.path); it != routes_.end()) answer = it->second;
        }
    }
    // Waiting without the lock lets other requests, and the test's own calls, go on meanwhile.
    if (answer.gate) answer.gate->wait();
    res.status = answer.status;
    res.set_content(answer.body, answer.type.c_str());
}

void PromoServer::openAllGates() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& gate : gates_) gate->open();
}
