#pragma once
#include <functional>

namespace engine {

// Easing curves: f(t, begin, change, duration) -> value, as the tween library we target has.
using EasingFn = std::function<double(double t, double b, double c, double d)>;

namespace Easing {
double none(double t, double b, double c, double d);
double regularIn(double t, double b, double c, double d);
double regularOut(double t, double b, double c, double d);
double regularInOut(double t, double b, double c, double d);
double backIn(double t, double b, double c, double d);
double backOut(double t, double b, double c, double d);
double backInOut(double t, double b, double c, double d);
double elasticIn(double t, double b, double c, double d);
double elasticOut(double t, double b, double c, double d);
double elasticInOut(double t, double b, double c, double d);
}  // namespace Easing

}  // namespace engine
