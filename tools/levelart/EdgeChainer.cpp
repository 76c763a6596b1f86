/*
 * Collects loose pieces, then joins them greedily by looking up which pieces end at a given point.
 * Each kept piece lands in exactly one chain, and chains() leaves the stored pieces unchanged.
 */
#include "tools/levelart/EdgeChainer.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace levelart {

namespace {

using Key = std::pair<int64_t, int64_t>;

// End points that agree to a micrometre are the same point.
Key keyOf(Vec v) { return {std::llround(v.x * 1e6), std::llround(v.y * 1e6)}; }

}  // namespace

void EdgeChainer::add(Vec p, Vec q) {
    // A piece this short could have the same key at both ends and would only lead back to itself.
    if (std::hypot(q.x - p.x, q.y - p.y) < 1e-6) return;
    pieces_.push_back({p, q});
}

std::vector<std::vector<Vec>> EdgeChainer::chains() const {
    // Each piece is entered twice, once per end, so it can be found from either side and walked in
    // either direction.
    std::multimap<Key, size_t> at;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        at.emplace(keyOf(pieces_[i].p), i);
        at.emplace(keyOf(pieces_[i].q), i);
    }
    std::vector<bool> used(pieces_.size(), false);
    // The unused piece that ends at v, and its far end.
    auto next = [&](Vec v, Vec& far) -> bool {
        auto [lo, hi] = at.equal_range(keyOf(v));
        for (auto it = lo; it != hi; ++it) {
            const size_t i = it->second;
            if (used[i]) continue;
            used[i] = true;
            far = keyOf(pieces_[i].p) == keyOf(v) ? pieces_[i].q : pieces_[i].p;
            return true;
        }
        return false;
    };
    std::vector<std::vector<Vec>> out;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<Vec> forward{pieces_[i].p, pieces_[i].q};
        Vec far;
        while (next(forward.back(), far)) forward.push_back(far);
        // The first piece may lie mid-line, so the walk also runs back from its start. Pieces BC,
        // CD, AB give forward B C D and backward B A, joined as A B C D with the shared B kept
        // once. A closed outline ends on its first point again.
        std::vector<Vec> backward{forward.front()};
        while (next(backward.back(), far)) backward.push_back(far);
        std::vector<Vec> chain(backward.rbegin(), backward.rend());
        chain.insert(chain.end(), forward.begin() + 1, forward.end());
        out.push_back(std::move(chain));
    }
    return out;
}

}  // namespace levelart
