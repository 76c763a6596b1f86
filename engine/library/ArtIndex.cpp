#include "engine/library/ArtIndex.h"

namespace engine {

void ArtIndex::skipSpace(const std::string& t, size_t& i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
}

bool ArtIndex::readKey(const std::string& t, size_t& i, Span& key, std::string& name) const {
    skipSpace(t, i);
    if (i >= t.size() || t[i] != '"') return false;
    key.begin = i++;
    while (i < t.size() && t[i] != '"') {
        if (t[i] == '\\') return false;  // an escaped name: left to the full parse
        ++i;
    }
    if (i >= t.size()) return false;
    name = t.substr(key.begin + 1, i - key.begin - 1);
    key.end = ++i;
    skipSpace(t, i);
    if (i >= t.size() || t[i] != ':') return false;
    ++i;
    skipSpace(t, i);
    return true;
}

bool ArtIndex::skipValue(const std::string& t, size_t& i) const {
    // Brackets are counted outside strings; whether the value is good JSON is the parser's
    // business when the symbol is read.
    int depth = 0;
    bool inString = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            if (!inString && depth == 0) return ++i, true;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return true;  // the end of the enclosing object
            if (--depth == 0) return ++i, true;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
            return true;
        }
    }
    return depth == 0 && !inString;
}

bool ArtIndex::scanSymbols(const std::string& t, size_t& i) {
    if (i >= t.size() || t[i] != '{') return false;
    ++i;
    skipSpace(t, i);
    if (i < t.size() && t[i] == '}') return ++i, true;
    while (true) {
        Symbol s;
        if (!readKey(t, i, s.key, s.name)) return false;
        s.value.begin = i;
        if (i >= t.size() || t[i] != '{' || !skipValue(t, i)) return false;
        s.value.end = i;
        symbols_.push_back(std::move(s));
        skipSpace(t, i);
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        if (i < t.size() && t[i] == '}') return ++i, true;
        return false;
    }
}

bool ArtIndex::scan(const std::string& t) {
    symbols_.clear();
    hasPalette_ = false;
    bool sawSymbols = false;
    size_t i = 0;
    skipSpace(t, i);
    if (i >= t.size() || t[i] != '{') return false;
    ++i;
    while (true) {
        Span key;
        std::string name;
        if (!readKey(t, i, key, name)) return false;
        if (name == "symbols") {
            if (sawSymbols || !scanSymbols(t, i)) return false;
            sawSymbols = true;
        } else {
            Span value{i, i};
            if (!skipValue(t, i)) return false;
            value.end = i;
            if (name == "palette") palette_ = value, hasPalette_ = true;
        }
        skipSpace(t, i);
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        if (i >= t.size() || t[i] != '}') return false;
        ++i;
        skipSpace(t, i);
        return sawSymbols && i == t.size();
    }
}

std::string ArtIndex::document(const std::string& text, const Symbol& symbol) const {
    std::string doc = "{";
    if (hasPalette_)
        doc += "\"palette\":" + text.substr(palette_.begin, palette_.end - palette_.begin) + ",";
    doc += "\"symbols\":{" + text.substr(symbol.key.begin, symbol.key.end - symbol.key.begin) +
           ":" + text.substr(symbol.value.begin, symbol.value.end - symbol.value.begin) + "}}";
    return doc;
}

}  // namespace engine
