#pragma once
#include <string>

// The settings that the promotion services read: the servers' addresses and the social page.
class PromoSettings {
public:
    // The setting's text; empty, with a message naming `owner`, when it is not set.
    static std::string get(const std::string& key, const std::string& owner);
    // A server's address (scheme and host), without closing slashes: the paths bring their own.
    static std::string server(const std::string& key, const std::string& owner);
};
