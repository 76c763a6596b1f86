#pragma once
#include <map>
#include <string>

namespace engine {

// Text settings read at start: the game's defaults, then a settings file (KEY=VALUE lines,
// '#' comments), then --set KEY=VALUE from the command line.
class Settings {
public:
    void setDefault(const std::string& key, const std::string& value);
    // Unknown keys and malformed lines are reported on stderr and skipped.
    bool loadFile(const std::string& path);
    // Returns false (with a message) for an unknown key or a text without '='.
    bool applyOverride(const std::string& keyEqualsValue);
    void set(const std::string& key, const std::string& value) { values_[key] = value; }

    std::string get(const std::string& key) const;
    bool has(const std::string& key) const { return values_.count(key) > 0; }
    const std::map<std::string, std::string>& all() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

}  // namespace engine
