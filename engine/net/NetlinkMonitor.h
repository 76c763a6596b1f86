#pragma once
#include <cstdint>
#include <memory>

#include "engine/net/NetworkMonitor.h"

namespace engine {

// The network as Linux reports it: a route-netlink socket that hears addresses and routes come
// and go. A network coming up sends a burst of such messages; they count as one change once
// the burst has been quiet for kSettleMs.
class NetlinkMonitor : public NetworkMonitor {
public:
    static constexpr int64_t kSettleMs = 300;

    // Null, with a message on stderr, when the system gives no such socket.
    static std::unique_ptr<NetlinkMonitor> open();
    ~NetlinkMonitor() override;
    NetlinkMonitor(const NetlinkMonitor&) = delete;
    NetlinkMonitor& operator=(const NetlinkMonitor&) = delete;

    bool changed() override;

private:
    explicit NetlinkMonitor(int fd) : fd_(fd) {}
    // Reads every message waiting; true when one of them told of an address or a route.
    bool drain();

    int fd_ = -1;
    bool pending_ = false;
    int64_t lastHeardMs_ = 0;
};

}  // namespace engine
