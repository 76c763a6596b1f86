/*
 * Formats a double with std::to_chars, so the locale has no effect.
 */
#include "root/NumberText.h"

#include <charconv>
#include <cmath>

std::string NumberText::of(double value) {
    char text[64];
    // Below 1e21 a whole number has at most 21 digits; 1e21 itself becomes "1e+21".
    const bool whole =
        std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21;
    const auto result =
        whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
