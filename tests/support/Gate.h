#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds a server's answer back until the test lets it go, so arrivals come in the order a test
// needs.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
using GatePtr = std::shared_ptr<Gate>;
