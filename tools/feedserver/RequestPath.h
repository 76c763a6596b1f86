#pragma once
#include <optional>
#include <string>

// The path of a request target ("/art/a%20b.png?123" -> "/art/a b.png"): the query dropped, the
// percent escapes decoded. Nullopt for what is no path we serve: one not starting with '/', a
// broken escape, or one that decodes to a NUL or another control byte (a "%00" would cut the
// file name short where the system reads it).
class RequestPath {
public:
    static std::optional<std::string> decode(const std::string& target);
};
