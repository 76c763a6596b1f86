#pragma once
#include <string>

namespace engine {

// Writes a whole file from bytes already made, so a failure never leaves half of what was meant.
// On failure `why` says what the system said ("No space left on device").
class OutputFile {
public:
    static bool write(const std::string& path, const std::string& bytes, std::string& why);
};

}  // namespace engine
