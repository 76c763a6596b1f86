/*
 * Cuts the target at its first '?', then copies the rest byte by byte, decoding each escape once:
 * "%2541" becomes "%41".
 */
#include "RequestPath.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> RequestPath::decode(const std::string& target) {
    const std::string raw = target.substr(0, target.find('?'));
    if (raw.empty() || raw.front() != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            // Both digits must lie inside the string, so a path ending in "%2" is refused.
            const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(raw[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            c = char(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, to catch raw and escaped control bytes alike; the cast keeps
        // bytes from 0x80 up from comparing as negative.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        path += c;
    }
    return path;
}
