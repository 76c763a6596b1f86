#pragma once
#include <string>

namespace engine {

// A shared library opened while the game runs, for code that only some sessions need (the
// network's and the pictures' libraries): the game starts without them and opens them the first
// time it needs them. Opened for good: it stays mapped until the process ends, so the addresses
// found in it never go stale.
class SharedLibrary {
public:
    // Opens `soname` (a name the system's loader looks up, as "libcurl.so.4"). A library that
    // cannot be opened leaves loaded() false and error() saying why.
    explicit SharedLibrary(const char* soname);

    bool loaded() const { return handle_ != nullptr; }
    // Why the library, or the last symbol asked for, was not found; "" while all went well.
    const std::string& error() const { return error_; }

    // Sets `out` to the function `name` of the library and returns true; sets it to nullptr,
    // names the symbol in error() and returns false when there is none.
    template <class Function>
    bool find(const char* name, Function*& out) {
        out = reinterpret_cast<Function*>(address(name));
        return out != nullptr;
    }

private:
    void* address(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
