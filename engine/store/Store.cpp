#include "engine/store/Store.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/io/OutputFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The name becomes a file name: a slash in it must not lead out of the store folder.
std::string fileSafeName(std::string name) {
    const std::string given = name;
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    if (name.empty()) name = "store";
    if (name != given) {
        std::cerr << "store: the name \"" << given << "\" is no file name, using \"" << name
                  << "\"\n";
    }
    return name;
}

bool makeFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::cerr << "store: cannot create the folder " << folder << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

// A store of the game's seven keys is some 200 bytes; nothing near these ever came from a save.
constexpr size_t kMaxFileBytes = size_t(1) << 20;
constexpr int kMaxDepth = 32;

// Reads at most `limit` bytes; false with errno set when the file cannot be read.
bool readAtMost(const std::string& path, size_t limit, std::string& text) {
    // Non-blocking: a pipe swapped in after the type check must not stall the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::vector<char> buffer(64 * 1024);
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), limit - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0) break;
        text.append(buffer.data(), size_t(n));
    }
    ::close(fd);
    return true;
}

// Why the file at `path` cannot be read at all, or empty when `text` holds its start.
std::string readStoreFile(const std::string& path, const fs::file_status& status,
                          const std::error_code& statError, std::string& text) {
    if (statError) return "cannot be examined (" + statError.message() + ")";
    if (fs::is_directory(status)) return "is a folder";
    if (!fs::is_regular_file(status)) return "is not a regular file";
    // One byte past the limit tells an oversized file from one just at it.
    if (!readAtMost(path, kMaxFileBytes + 1, text)) {
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    }
    return "";
}

// Why the text is not a store, or empty when it is one (then `values` holds it).
std::string parseStore(const std::string& text, nlohmann::json& values) {
    if (text.empty()) return "is empty";
    if (text.size() > kMaxFileBytes) {
        return "is over " + std::to_string(kMaxFileBytes) + " bytes, far more than a store holds";
    }
    // Saving walks the values recursively: a file nested thousands deep would overflow the
    // stack then, so it is refused here.
    bool tooDeep = false;
    const auto limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                       nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        nlohmann::json parsed = nlohmann::json::parse(text, limitDepth);
        if (tooDeep) return "is nested more than " + std::to_string(kMaxDepth) + " levels deep";
        if (!parsed.is_object()) return "holds no JSON object";
        values = std::move(parsed);
        return "";
    } catch (const nlohmann::json::exception& e) {
        return std::string("is not valid JSON (") + e.what() + ")";
    }
}

// The first of N.json.corrupt, N.json.corrupt.1, ... that does not exist yet, so an earlier
// bad file kept aside is never overwritten.
std::string asidePath(const std::string& path) {
    const std::string base = path + ".corrupt";
    std::string candidate = base;
    std::error_code ec;
    for (int32_t n = 1; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        candidate = base + "." + std::to_string(n);
    }
    return candidate;
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// A lock on the store's folder, shared by the copies of the game that are saving there and
// taken alone by one clearing away temp files: a temp file is only ever removed while no copy
// is between making it and renaming it into place. Released when it goes.
class FolderLock {
public:
    enum class Kind { Saving, Clearing };

    FolderLock(const std::string& folder, Kind kind)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        int result = 0;
        do {
            // A save waits for a clearing, which is short; a clearing never waits for a save.
            result = ::flock(fd_, kind == Kind::Saving ? LOCK_SH : LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        held_ = result == 0;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

bool fail(const std::string& what) {
    std::cerr << "store: " << what << ": " << std::strerror(errno) << "\n";
    return false;
}

}  // namespace

Store::Store(std::string folder, std::string name, std::vector<std::string> keys)
    : folder_(std::move(folder)), name_(fileSafeName(std::move(name))), keys_(std::move(keys)) {
    if (folder_.empty()) folder_ = ".";
    makeFolder(folder_);
    load();
}

std::string Store::path() const { return (fs::path(folder_) / (name_ + ".json")).string(); }

void Store::load() {
    removeStaleTemps();
    std::error_code ec;
    const fs::file_status status = fs::status(path(), ec);
    if (status.type() == fs::file_type::not_found) return;  // never saved yet: nothing to say

    std::string text;
    std::string why = readStoreFile(path(), status, ec, text);
    if (!why.empty()) {
        canSave_ = false;
        std::cerr << "store: " << path() << " " << why
                  << "; it is left as it is, and this run starts from an empty store and saves "
                     "nothing\n";
        return;
    }
    why = parseStore(text, values_);
    if (!why.empty()) {
        std::cerr << "store: " << path() << " " << why << "; starting with an empty store\n";
        keepAside();
        return;
    }
    keepOnlyKnownKeys();
}

void Store::removeStaleTemps() const {
    // Another copy of the game saving in this folder holds its temp file: leave them all for a
    // later start rather than pull one from under its save.
    const FolderLock lock(folder_, FolderLock::Kind::Clearing);
    if (!lock.held()) return;
    // The names writeFile gives its temp files: N.json.tmp- and six characters from mkstemp.
    const std::string prefix = name_ + ".json.tmp-";
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code typeError;
        if (file.size() == prefix.size() + 6 && file.compare(0, prefix.size(), prefix) == 0 &&
            it->symlink_status(typeError).type() == fs::file_type::regular) {
            stale.push_back(it->path());
        }
    }
    int32_t removed = 0;
    for (const fs::path& file : stale) removed += fs::remove(file, ec) ? 1 : 0;
    if (removed > 0) {
        std::cerr << "store: removed " << removed << " temp file(s) of a save cut short beside "
                  << path() << "\n";
    }
}

void Store::keepOnlyKnownKeys() {
    if (keys_.empty()) return;
    std::vector<std::string> unknown;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        if (std::find(keys_.begin(), keys_.end(), it.key()) == keys_.end()) {
            unknown.push_back(it.key());
        }
    }
    for (const std::string& key : unknown) values_.erase(key);
    if (!unknown.empty()) {
        std::cerr << "store: " << path() << " holds " << unknown.size()
                  << " key(s) this game does not use; the next save drops them\n";
    }
}

void Store::keepAside() const {
    const std::string aside = asidePath(path());
    std::error_code ec;
    fs::rename(path(), aside, ec);
    if (ec) {
        std::cerr << "store: cannot keep " << path() << " aside as " << aside << ": "
                  << ec.message() << "; the next save replaces it\n";
        return;
    }
    std::cerr << "store: the unreadable file is kept as " << aside << "\n";
}

const nlohmann::json* Store::find(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end() || it->is_null()) return nullptr;
    return &*it;
}

bool Store::has(const std::string& key) const { return find(key) != nullptr; }

std::optional<double> Store::getNumber(const std::string& key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<bool> Store::getBool(const std::string& key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> Store::getString(const std::string& key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

void Store::setNumber(const std::string& key, double value) {
    if (std::isfinite(value)) {
        // A zero is stored as 0 whatever its sign: a -0.5 cut toward zero in memory must not
        // come back as "-0.0" in the file.
        values_[key] = value == 0 ? 0.0 : value;
    } else {
        values_[key] = nullptr;
    }
}

void Store::setBool(const std::string& key, bool value) { values_[key] = value; }

void Store::setString(const std::string& key, const std::string& value) { values_[key] = value; }

void Store::remove(const std::string& key) { values_.erase(key); }

bool Store::flush() {
    if (!canSave_) return false;  // said so at the start; never write over that file
    if (!makeFolder(folder_)) return false;
    // Texts that are not UTF-8 are written with U+FFFD in place of the bad bytes rather than
    // failing the whole save.
    const std::string text =
        values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return writeFile(text);
}

bool Store::writeFile(const std::string& text) const {
    const FolderLock lock(folder_, FolderLock::Kind::Saving);
    const std::string target = path();
    std::vector<char> temp(target.begin(), target.end());
    const std::string suffix = ".tmp-XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a temp file beside " + target);
    bool ok = OutputFile::writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(temp.data(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.data());
        errno = err;
        return fail("cannot write " + target);
    }
    if (!syncFolder(folder_)) return fail("cannot sync the folder " + folder_);
    return true;
}

std::string defaultStoreFolder(const std::string& org, const std::string& app) {
    if (char* pref = SDL_GetPrefPath(org.c_str(), app.c_str())) {
        std::string folder = pref;
        SDL_free(pref);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    std::cerr << "store: no user data folder (" << SDL_GetError() << ")";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        const std::string folder = std::string(home) + "/.local/share/vellamunt";
        std::cerr << ", saving in " << folder << "\n";
        return folder;
    }
    std::cerr << ", saving in the current folder\n";
    return ".";
}

}  // namespace engine
