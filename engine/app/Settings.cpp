#include "engine/app/Settings.h"

#include <fstream>
#include <iostream>

namespace engine {

namespace {
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

void Settings::setDefault(const std::string& key, const std::string& value) {
    values_[key] = value;
}

bool Settings::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "vellamunt: settings file " << path << " could not be read; using defaults\n";
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (!applyOverride(t)) std::cerr << "vellamunt: " << path << ":" << n << ": line skipped\n";
    }
    return true;
}

bool Settings::applyOverride(const std::string& kv) {
    size_t eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) {
        std::cerr << "vellamunt: setting '" << kv << "' is not KEY=VALUE\n";
        return false;
    }
    std::string key = trim(kv.substr(0, eq));
    if (!values_.count(key)) {
        std::cerr << "vellamunt: unknown setting '" << key << "'\n";
        return false;
    }
    values_[key] = trim(kv.substr(eq + 1));
    return true;
}

std::string Settings::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

}  // namespace engine
