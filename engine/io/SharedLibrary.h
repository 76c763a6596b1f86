#pragma once
#include <string>

namespace engine {

// A shared library opened while the game runs, for what the first frame does not need (the
// network's, the pictures' and the sound's libraries): the game starts without them and opens
// them the first time it needs them. Opened for good: it stays mapped until the process ends, so
// the addresses found in it never go stale.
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

    // A table of the library's functions, made once (at the first call with this `Table` and
    // `Fill`, from any thread): `fill(library, table)` finds each function and readies the library,
    // false when it cannot. Returns the table, or nullptr when the library or a function is
    // missing or `fill` failed; `why`, when given, then says what, and so does stderr, once,
    // after `complaint` when one is given.
    template <class Table, class Fill>
    static const Table* table(const char* soname, Fill fill, const char* complaint,
                              std::string* why) {
        struct Made {
            Table table;
            std::string error;  // "" when the table is whole
        };
        static const Made made = [&] {
            Made m;
            SharedLibrary lib(soname);
            if (!lib.loaded() || !fill(lib, m.table)) {
                m.error =
                    lib.error().empty() ? std::string(soname) + " would not start" : lib.error();
                if (complaint != nullptr) complain(complaint, m.error);
            }
            return m;
        }();
        if (why != nullptr) *why = made.error;
        return made.error.empty() ? &made.table : nullptr;
    }

private:
    void* address(const char* name);
    static void complain(const char* complaint, const std::string& error);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
