/*
 * Holds the latest allowed domain text in one process-wide string, empty until the first call.
 */
#include "engine/net/DomainPermission.h"

namespace engine {
namespace {
std::string& last() {
    static std::string text;
    return text;
}
}  // namespace

void DomainPermission::allowDomain(const std::string& domain) { last() = domain; }

const std::string& DomainPermission::lastAllowed() { return last(); }

}  // namespace engine
