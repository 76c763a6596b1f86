#pragma once
#include <string>

namespace engine {

// The scheme of an address, lower-cased ("HTTPS://x" gives "https"), or "" when the address
// does not start with a scheme and a colon.
std::string urlScheme(const std::string& url);

}  // namespace engine
