/*
 * Turns bursts of route-netlink messages into single answers of true. open() binds a non-blocking
 * socket to the address and route groups, and changed() empties it through drain() on each call.
 * Relevant news sets pending_ and restarts the quiet time; a later call that finds the quiet time
 * long enough clears pending_ and reports the change once.
 */
#include "engine/net/NetlinkMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

namespace engine {

namespace {
// The steady clock keeps the quiet time right when the wall clock is set forwards or back.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isAddressOrRoute(uint16_t type) {
    return type == RTM_NEWADDR || type == RTM_DELADDR || type == RTM_NEWROUTE ||
           type == RTM_DELROUTE;
}
}  // namespace

std::unique_ptr<NetlinkMonitor> NetlinkMonitor::open() {
    // Non-blocking matters: drain() reads until recv has nothing left, and would otherwise hang
    // the caller there.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Links are left out: their statistics change all the time without the network changing.
    address.nl_groups =
        RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::cerr << "vellamunt: network changes go unnoticed: " << std::strerror(errno) << "\n";
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<NetlinkMonitor>(new NetlinkMonitor(fd));
}

NetlinkMonitor::~NetlinkMonitor() { ::close(fd_); }

bool NetlinkMonitor::drain() {
    bool heard = false;
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // The socket's queue overflowed: messages were lost, so something surely changed.
        if (n < 0 && errno == ENOBUFS) {
            heard = true;
            continue;
        }
        // An empty queue ends up here through EAGAIN, as does any other error.
        if (n <= 0) return heard;
        int left = int(n);
        for (auto* m = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(m, left);
             m = NLMSG_NEXT(m, left)) {
            heard = heard || isAddressOrRoute(m->nlmsg_type);
        }
    }
}

bool NetlinkMonitor::changed() {
    const int64_t now = steadyMs();
    if (drain()) {
        pending_ = true;
        lastHeardMs_ = now;
    }
    // With kSettleMs at 300, messages heard at 1000 and 1200 ms give true at the first call from
    // 1500 ms on.
    if (!pending_ || now - lastHeardMs_ < kSettleMs) return false;
    pending_ = false;
    return true;
}

}  // namespace engine
