#pragma once
#include <string>

namespace engine {

// Writes a whole file from bytes already made, so a failure never leaves half of what was meant:
// a regular file is written beside and renamed into place, so a failed write leaves the old file
// (or none), never an empty one; a device or a pipe is written as it stands.
// On failure `why` says what the system said ("No space left on device").
class OutputFile {
public:
    static bool write(const std::string& path, const std::string& bytes, std::string& why);
    // Writes all of `bytes` to an open file, through short writes and interruptions; false,
    // with errno set, on failure.
    static bool writeAll(int fd, const std::string& bytes);
};

}  // namespace engine
