#pragma once
#include <string>

namespace engine {

// The platform's security call that lets the game reach a named domain. The desktop and the
// phones reach every domain without it, so it grants nothing; it keeps the last text it was
// given, for whoever wants to see what was asked.
class DomainPermission {
public:
    static void allowDomain(const std::string& domain);
    static const std::string& lastAllowed();
};

}  // namespace engine
