/*
 * Runs a queue of picture decodes on one background thread. push() adds a job, loop() decodes it
 * and stores the result, and take() or takeAll() empties the stored results into the caller's
 * hands. One mutex guards the queue, the results and both flags.
 */
#include "engine/net/DecodeWorker.h"

#include <algorithm>
#include <utility>

#include "engine/net/ImageDecoder.h"

namespace engine {

DecodeWorker::~DecodeWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // A decode under way is not interrupted; this waits for it to end.
    if (thread_.joinable()) thread_.join();
}

void DecodeWorker::push(uint64_t id, std::string bytes, int64_t maxPixels) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{id, std::move(bytes), maxPixels});
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    }
    wake_.notify_one();
}

std::vector<DecodeWorker::Result> DecodeWorker::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

std::vector<DecodeWorker::Result> DecodeWorker::takeAll() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: loop() removes a job before decoding it, and busy_ covers that
    // gap.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    return std::exchange(results_, {});
}

void DecodeWorker::drop(uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(jobs_, [id](const Job& job) { return job.id == id; });
    // Removing the last waiting job can fulfil what takeAll() waits for.
    if (jobs_.empty() && !busy_) idle_.notify_all();
}

void DecodeWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            ImageDecoder::releaseThreadState();
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while decoding, so push(), take() and drop() need not wait for it.
        lock.unlock();
        Result result;
        result.id = job.id;
        result.pixels = ImageDecoder::decode(job.bytes, &result.why, job.maxPixels);
        lock.lock();
        results_.push_back(std::move(result));
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace engine
