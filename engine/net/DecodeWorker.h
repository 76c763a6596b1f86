#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/display/BitmapData.h"

namespace engine {

// Decodes pictures on a thread of its own, so that a large one never holds the game's thread:
// a 4096 x 4096 PNG takes a quarter of a second to decode. Jobs are done in the order given;
// their results wait until the game's thread takes them. The thread starts with the first job.
class DecodeWorker {
public:
    struct Result {
        uint64_t id = 0;
        BitmapDataPtr pixels;  // null when the bytes were no picture we decode
        std::string why;       // then what is wrong with them
    };

    DecodeWorker() = default;
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    void push(uint64_t id, std::string bytes, int64_t maxPixels);
    // The results ready now, without waiting.
    std::vector<Result> take();
    // Waits until every job given so far is done, then takes all the results.
    std::vector<Result> takeAll();
    // Forgets a job that has not started yet. (One being decoded ends; its result is for the
    // caller to ignore.)
    void drop(uint64_t id);

private:
    struct Job {
        uint64_t id = 0;
        std::string bytes;
        int64_t maxPixels = 0;
    };
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;  // a job came, or we are stopping
    std::condition_variable idle_;  // the last job is done
    std::deque<Job> jobs_;
    std::vector<Result> results_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
