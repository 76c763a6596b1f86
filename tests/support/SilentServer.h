#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A server on loopback that takes every connection, reads what comes and never answers. It
// counts the connections it took and those the other side has closed, so a test sees a
// client let go of a connection the moment it does.
class SilentServer {
public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4096);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentServer() {
        stopping_ = true;
        thread_.join();
        for (const pollfd& p : fds_) ::close(p.fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int accepted() const { return accepted_; }
    int dropped() const { return dropped_; }

private:
    void serve() {
        fds_.push_back({listener_, POLLIN, 0});
        while (!stopping_) {
            if (::poll(fds_.data(), fds_.size(), 10) <= 0) continue;
            std::vector<pollfd> next = {fds_[0]};
            if (fds_[0].revents & POLLIN) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client >= 0) {
                    next.push_back({client, POLLIN, 0});
                    ++accepted_;
                }
            }
            for (size_t i = 1; i < fds_.size(); ++i) {
                if (fds_[i].revents == 0 || readSome(fds_[i].fd)) {
                    next.push_back(fds_[i]);
                } else {
                    ::close(fds_[i].fd);
                    ++dropped_;
                }
            }
            fds_ = std::move(next);
        }
    }
    // False once the other side has closed.
    static bool readSome(int fd) {
        char buffer[4096];
        return ::recv(fd, buffer, sizeof buffer, 0) > 0;
    }

    int listener_ = -1;
    int port_ = 0;
    std::vector<pollfd> fds_;
    std::atomic<int> accepted_{0};
    std::atomic<int> dropped_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
