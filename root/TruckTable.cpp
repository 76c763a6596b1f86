/*
 * Keeps the truck rows in one constexpr array, whose index is the truck number. The references
 * handed out point into that array and stay valid for the whole run.
 */
#include "root/TruckTable.h"

#include <cmath>

namespace {
// clang-format off
constexpr std::array<TruckSpec, TruckTable::kCount> kTrucks = {{
    // layout          chassis              front arm          back arm       frame speed wheels loop          unlock
    {"Motocicleta0", "CorpMotocicleta0", "SuspensieFata0", "SuspensieSpate0", 1, 40, 2, EngineLoop::Acc,  1},
    {"Motocicleta1", "CorpMotocicleta1", "SuspensieFata1", "SuspensieSpate1", 2, 45, 2, EngineLoop::Acc,  4},
    {"Motocicleta2", "CorpMotocicleta2", "SuspensieFata2", "SuspensieSpate2", 3, 50, 2, EngineLoop::Acc,  7},
    {"Motocicleta3", "CorpMotocicleta3", "SuspensieFata3", "SuspensieSpate3", 4, 55, 2, EngineLoop::Tank, 11},
    {"Motocicleta4", "CorpMotocicleta4", "SuspensieFata4", "SuspensieSpate4", 5, 60, 2, EngineLoop::Acc,  15},
}};
// clang-format on
}  // namespace

const std::array<TruckSpec, TruckTable::kCount>& TruckTable::all() { return kTrucks; }

const TruckSpec& TruckTable::of(double type) {
    // Written as a negated range test so that NaN, which fails both comparisons, also lands on row
    // 0. A fraction is cut: 4.7 reads row 4, while 5 falls back to row 0.
    if (!(type >= 0 && type < kCount)) return kTrucks[0];
    return kTrucks[size_t(type)];
}
