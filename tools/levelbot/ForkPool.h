#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs numbered jobs in child processes, a few at a time. The game keeps its state in
// class-wide members, so one process holds one game: each child makes its own (through
// `makeWorker`, called once in the child) and takes every n-th job. A job's answer is text;
// the answers come back in job order, whatever the number of children.
class ForkPool {
public:
    using Job = std::function<std::string(size_t)>;

    // workers <= 1 runs every job in this process.
    static std::vector<std::string> run(size_t jobs, int32_t workers,
                                        const std::function<Job()>& makeWorker);
};
