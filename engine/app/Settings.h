#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Text settings read at start: the game's defaults, then a settings file (KEY=VALUE lines,
// '#' comments), then --set KEY=VALUE from the command line.
class Settings {
public:
    void setDefault(const std::string& key, const std::string& value);
    // The only values `key` may take; any other is refused with a message that names them.
    void setChoices(const std::string& key, std::vector<std::string> choices);
    // Past these a file is no settings file: a few lines of addresses and names.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    static constexpr size_t kMaxLineBytes = size_t(64) << 10;

    // False, with a message, when the file cannot be read, is no regular file (a folder, a
    // device, a pipe), is over kMaxFileBytes or holds a line over kMaxLineBytes. A '#' at the
    // start of a line or after a space or tab starts a comment. Unknown keys, refused values and
    // malformed lines are reported on stderr and skipped.
    bool loadFile(const std::string& path);
    // Returns false (with a message) for an unknown key, a refused value or a text without '='.
    bool applyOverride(const std::string& keyEqualsValue);
    void set(const std::string& key, const std::string& value) { values_[key] = value; }

    std::string get(const std::string& key) const;
    bool has(const std::string& key) const { return values_.count(key) > 0; }
    const std::map<std::string, std::string>& all() const { return values_; }
    // The values `key` may take; empty when it takes any text.
    std::vector<std::string> choicesOf(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> choices_;
};

}  // namespace engine
