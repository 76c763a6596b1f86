/*
 * Keeps text settings as key and value pairs, with an optional list of permitted values for a key.
 * Defaults come first because they define which keys exist; file lines and single overrides then
 * pass through the same check, applyOverride, which changes a value only once everything about it
 * is accepted.
 */
#include "engine/app/Settings.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "engine/io/InputFile.h"

namespace engine {

namespace {
// Also strips the '\r' that getline leaves on lines ending in CRLF. Text of nothing but blanks
// gives an empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A '#' at the start of a line or after a space or a tab starts a comment; one inside a word
// (an address's "#part") does not.
std::string withoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// "android or ios", "a, b or c"
std::string spelledOut(const std::vector<std::string>& choices) {
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i) {
        // The last choice gets " or ", the ones between get a comma; a single choice gets no
        // separator.
        if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
        text += choices[i];
    }
    return text;
}
}  // namespace

// Makes the key known to applyOverride. It replaces the current value without consulting the
// choices, so defaults belong before the file and the overrides.
void Settings::setDefault(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void Settings::setChoices(const std::string& key, std::vector<std::string> choices) {
    choices_[key] = std::move(choices);
}

std::vector<std::string> Settings::choicesOf(const std::string& key) const {
    auto it = choices_.find(key);
    return it == choices_.end() ? std::vector<std::string>{} : it->second;
}

bool Settings::loadFile(const std::string& path) {
    std::string text, why;
    if (!InputFile::read(path, kMaxFileBytes, text, why)) {
        std::cerr << "vellamunt: cannot read settings file " << path << ": " << why << "\n";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Measured on the raw line, comment included. Stopping here keeps the settings already
        // taken from earlier lines.
        if (line.size() > kMaxLineBytes) {
            std::cerr << "vellamunt: settings file " << path << ":" << n << ": a line over "
                      << kMaxLineBytes << " bytes; this is no settings file\n";
            return false;
        }
        std::string t = trim(withoutComment(line));
        if (t.empty()) continue;
        // applyOverride has already printed the reason; this adds where it happened. Blank and
        // comment lines count in n, so the number matches a text editor's.
        if (!applyOverride(t)) std::cerr << "vellamunt: " << path << ":" << n << ": line skipped\n";
    }
    return true;
}

bool Settings::applyOverride(const std::string& kv) {
    size_t eq = kv.find('=');
    // Only the first '=' splits, so a value may hold more of them: "k=a=b" gives key "k" and value
    // "a=b". An empty value is accepted if the key has no choices.
    if (eq == std::string::npos || eq == 0) {
        std::cerr << "vellamunt: setting '" << kv << "' is not KEY=VALUE\n";
        return false;
    }
    std::string key = trim(kv.substr(0, eq));
    if (!values_.count(key)) {
        std::cerr << "vellamunt: unknown setting '" << key << "'\n";
        return false;
    }
    std::string value = trim(kv.substr(eq + 1));
    const std::vector<std::string> allowed = choicesOf(key);
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
        std::cerr << "vellamunt: setting " << key << " takes " << spelledOut(allowed) << ", not '"
                  << value << "'\n";
        return false;
    }
    values_[key] = std::move(value);
    return true;
}

// An unknown key and an empty value both read as an empty string; has tells them apart.
std::string Settings::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

}  // namespace engine
