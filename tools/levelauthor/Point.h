#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

namespace levelauthor {

// A terrain point in whole millimetres of the level frame (x right, y down). Working in whole
// millimetres keeps shared end points exactly equal and every stored value at three decimals.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const Point&) const = default;
    auto operator<=>(const Point&) const = default;

    static int32_t mm(double metres) { return static_cast<int32_t>(std::llround(metres * 1000.0)); }
    static Point at(double xMetres, double yMetres) { return {mm(xMetres), mm(yMetres)}; }
    double xm() const { return x / 1000.0; }
    double ym() const { return y / 1000.0; }
};

}  // namespace levelauthor
