#include "engine/store/Store.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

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

bool readWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = buffer.str();
    return true;
}

// Why the text is not a store, or empty when it is one (then `values` holds it).
std::string parseStore(const std::string& text, nlohmann::json& values) {
    if (text.empty()) return "is empty";
    try {
        nlohmann::json parsed = nlohmann::json::parse(text);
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

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= size_t(n);
    }
    return true;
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

bool fail(const std::string& what) {
    std::cerr << "store: " << what << ": " << std::strerror(errno) << "\n";
    return false;
}

}  // namespace

Store::Store(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(fileSafeName(std::move(name))) {
    if (folder_.empty()) folder_ = ".";
    makeFolder(folder_);
    load();
}

std::string Store::path() const { return (fs::path(folder_) / (name_ + ".json")).string(); }

void Store::load() {
    std::error_code ec;
    const fs::file_status status = fs::status(path(), ec);
    if (!fs::exists(status)) return;  // never saved yet: an empty store, nothing to say

    std::string text;
    std::string why;
    if (!fs::is_regular_file(status)) {
        why = "is not a regular file";
    } else if (!readWholeFile(path(), text)) {
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else {
        why = parseStore(text, values_);
    }
    if (why.empty()) return;
    std::cerr << "store: " << path() << " " << why << "; starting with an empty store\n";
    keepAside();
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
        values_[key] = value;
    } else {
        values_[key] = nullptr;
    }
}

void Store::setBool(const std::string& key, bool value) { values_[key] = value; }

void Store::setString(const std::string& key, const std::string& value) { values_[key] = value; }

void Store::remove(const std::string& key) { values_.erase(key); }

bool Store::flush() {
    if (!makeFolder(folder_)) return false;
    // Texts that are not UTF-8 are written with U+FFFD in place of the bad bytes rather than
    // failing the whole save.
    const std::string text =
        values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return writeFile(text);
}

bool Store::writeFile(const std::string& text) const {
    const std::string target = path();
    std::vector<char> temp(target.begin(), target.end());
    const std::string suffix = ".tmp-XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a temp file beside " + target);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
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
