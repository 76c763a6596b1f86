#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace levelauthor {

// A small seeded generator (splitmix64). The standard distributions differ between library
// versions, so the tables would not regenerate byte for byte; this one does everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int32_t below(int32_t n);  // [0, n)
    bool chance(double p) { return uniform() < p; }

    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[static_cast<size_t>(below(static_cast<int32_t>(i)))]);
        }
    }

private:
    uint64_t state_;
};

}  // namespace levelauthor
