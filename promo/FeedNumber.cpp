/*
 * Converts feed text to a signed 32-bit number by trimming it, trying hexadecimal, then decimal,
 * and wrapping what was read. Text that neither reader accepts in full becomes 0.
 */
#include "promo/FeedNumber.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int32_t hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "0x" followed by hex digits and nothing else; the value may exceed 32 bits.
std::optional<double> hexNumber(std::string_view s) {
    // At least one digit must follow the prefix, so "0x" alone is refused. A sign is refused too:
    // "-0x10" fails here and in decimalNumber(), and ends as 0.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    double value = 0;
    for (char c : s.substr(2)) {
        const int32_t d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // "0x1F" goes 1, then 1 * 16 + 15 = 31. A double cannot overflow as an integer would; a
        // very long number at worst becomes infinite, which wrapToInt32() turns into 0.
        value = value * 16 + d;
    }
    return value;
}

size_t skipDigits(std::string_view s, size_t i) {
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

// Digits with an optional fraction, then an optional exponent: the whole text, no sign.
bool isUnsignedDecimal(std::string_view s) {
    size_t i = skipDigits(s, 0);
    bool digits = i > 0;
    if (i < s.size() && s[i] == '.') {
        const size_t fraction = i + 1;
        i = skipDigits(s, fraction);
        // Digits on either side of the point are enough: ".5" and "5." pass, "." does not.
        digits = digits || i > fraction;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t exponent = i;
        i = skipDigits(s, exponent);
        if (i == exponent) return false;
    }
    return i == s.size();
}

std::optional<double> decimalNumber(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    // Only one sign is removed, so "+-5" fails the check below. The plus has to go because
    // std::from_chars does not accept it.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    // This check also keeps out "inf" and "nan", which std::from_chars would read as numbers.
    if (!isUnsignedDecimal(s)) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Out of range is either beyond every double (infinite, so 0) or too small to matter.
    if (ec == std::errc::result_out_of_range) return 0.0;
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

int32_t wrapToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double kTwo32 = 4294967296.0;
    // The value is brought into range before the cast, since converting an out-of-range double to
    // int32_t is undefined. For example, 3000000000 becomes -1294967296, 4294967301 becomes 5, and
    // -1.5 is cut to -1 and stays -1.
    double wrapped = std::fmod(std::trunc(value), kTwo32);
    if (wrapped < 0) wrapped += kTwo32;
    if (wrapped >= kTwo32 / 2) wrapped -= kTwo32;
    return int32_t(wrapped);
}

}  // namespace

int32_t FeedNumber::whole(const std::string& text) {
    const std::string_view s = trimmed(text);
    std::optional<double> value = hexNumber(s);
    if (!value) value = decimalNumber(s);
    return value ? wrapToInt32(*value) : 0;
}
