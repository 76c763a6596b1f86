/*
 * Computes easing curves as stateless functions of the time t, the begin value b, the whole change
 * c and the duration d. Each curve runs from b at t = 0 to b + c at t = d.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace engine::Easing {

namespace {
constexpr double kBack = 1.70158;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

double none(double t, double b, double c, double d) { return c * t / d + b; }

double regularIn(double t, double b, double c, double d) {
    t /= d;
    return c * t * t + b;
}

double regularOut(double t, double b, double c, double d) {
    t /= d;
    return -c * t * (t - 2) + b;
}

double regularInOut(double t, double b, double c, double d) {
    // Time now runs 0 .. 2, with one half of the curve on each side of 1. With b = 0, c = 100, d =
    // 10, t = 7.5 becomes 1.5, then 0.5, and gives 87.5.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    --t;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double backIn(double t, double b, double c, double d) {
    t /= d;
    // The bracket is negative until t is about 0.63, so the value first moves back past b.
    return c * t * t * ((kBack + 1) * t - kBack) + b;
}

double backOut(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (t * t * ((kBack + 1) * t + kBack) + 1) + b;
}

double backInOut(double t, double b, double c, double d) {
    double s = kBack * 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

double elasticIn(double t, double b, double c, double d) {
    if (t <= 0) return b;
    t /= d;
    if (t >= 1) return b + c;
    // A quarter-period shift puts the sine at -1 when t reaches the end, which gives b + c.
    double p = d * 0.3, s = p / 4;
    t -= 1;
    return -(c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}

double elasticOut(double t, double b, double c, double d) {
    if (t <= 0) return b;
    t /= d;
    if (t >= 1) return b + c;
    double p = d * 0.3, s = p / 4;
    return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}

double elasticInOut(double t, double b, double c, double d) {
    if (t <= 0) return b;
    t /= d / 2;
    if (t >= 2) return b + c;
    double p = d * (0.3 * 1.5), s = p / 4;
    if (t < 1) {
        t -= 1;
        return -0.5 * (c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    }
    t -= 1;
    return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}

}  // namespace engine::Easing
