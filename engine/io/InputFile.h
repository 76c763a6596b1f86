#pragma once
#include <cstddef>
#include <string>

namespace engine {

// Reads the small files a player or a tool hands the game (settings, scripts, level tables,
// the store). Only a regular file is read: a folder, a device such as /dev/zero or a pipe is
// refused at once, never read without end or waited on. Checked on the opened file itself, so
// nothing swapped in after a check is read either.
class InputFile {
public:
    // Empty when `path` names a regular file; else why it is none ("is a folder", "is not a
    // regular file", "cannot be opened (No such file or directory)").
    static std::string whyNotRegular(const std::string& path);

    // The whole file into `text`, when it is a regular file of at most `limit` bytes; else
    // false, with why not in `why` ("is over 1048576 bytes", or as whyNotRegular says).
    static bool read(const std::string& path, size_t limit, std::string& text, std::string& why);
};

}  // namespace engine
