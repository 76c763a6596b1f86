#include "engine/net/Url.h"

#include <cctype>

namespace engine {

std::string urlScheme(const std::string& url) {
    // A scheme is a letter followed by letters, digits, '+', '-' or '.'.
    std::string scheme;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ':') return scheme;
        const bool allowed =
            std::isalpha(u) ||
            (!scheme.empty() && (std::isdigit(u) || c == '+' || c == '-' || c == '.'));
        if (!allowed) return "";
        scheme += char(std::tolower(u));
    }
    return "";
}

}  // namespace engine
