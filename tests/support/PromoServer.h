#pragma once
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Gate.h"

inline const std::string kFeedPath = "/reclm/mobilegames.xml";

struct Answer {
    int status = 200;
    std::string body;
    std::string type = "text/xml";
    GatePtr gate;
};

inline Answer feedAnswer(const std::string& xml) { return Answer{200, xml, "text/xml", nullptr}; }

// The feed server and the pictures' server in one, on loopback. Feed requests take the listed
// answers in turn (the last one repeats); other paths answer what was put there, or 404.
class PromoServer {
public:
    PromoServer();
    ~PromoServer();

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return address() + path; }

    void feeds(std::vector<Answer> answers);
    void put(const std::string& path, Answer answer);
    // A PNG of w x h pixels at the path.
    void picture(const std::string& path, int w, int h);
    // Holds back the answer of a path already put.
    GatePtr hold(const std::string& path);
    GatePtr holdFeed(Answer& answer);
    std::vector<std::string> feedTargets();
    // Every path asked for that is not the feed's, in order.
    std::vector<std::string> otherTargets();

private:
    void serve(const httplib::Request& req, httplib::Response& res);
    void openAllGates();

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Answer> feeds_;
    size_t feedsServed_ = 0;
    std::map<std::string, Answer> routes_;
    std::vector<GatePtr> gates_;
    std::vector<std::string> feedTargets_;
    std::vector<std::string> otherTargets_;
};
