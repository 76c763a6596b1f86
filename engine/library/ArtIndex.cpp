#include "engine/library/ArtIndex.h"

#include <array>
#include <cstdint>
#include <cstring>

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

namespace {

// What a byte is to the bracket count: most of an art file (numbers, commas, names) is nothing.
enum : uint8_t { kPlain, kQuote, kOpen, kClose };

constexpr std::array<uint8_t, 256> kinds() {
    std::array<uint8_t, 256> k{};
    k['"'] = kQuote;
    k['{'] = k['['] = kOpen;
    k['}'] = k[']'] = kClose;
    return k;
}

// Past the string whose text starts at p (just after its opening quote); nullptr when it does
// not end. A quote after an odd run of backslashes is part of the text. Most of the level clips
// are path strings: found with memchr.
const char* pastString(const char* p, const char* end) {
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (quote == nullptr) return nullptr;
        size_t slashes = 0;
        for (const char* b = quote; b > p && b[-1] == '\\'; --b) ++slashes;
        if (slashes % 2 == 0) return quote + 1;
        p = quote + 1;
    }
    return nullptr;
}

// Past the bracketed value that starts at i (at its '{' or '['), its brackets counted outside
// strings; false when the text ends first. The level clips are a megabyte and more of such
// values, scanned at every start: one table look a byte.
bool skipBracketed(const std::string& t, size_t& i) {
    static constexpr std::array<uint8_t, 256> kind = kinds();
    const char* p = t.data() + i;
    const char* const end = t.data() + t.size();
    size_t depth = 0;
    while (p < end) {
        switch (kind[uint8_t(*p++)]) {
            case kQuote:
                p = pastString(p, end);
                if (p == nullptr) return false;
                break;
            case kOpen:
                ++depth;
                break;
            case kClose:
                if (--depth == 0) {
                    i = size_t(p - t.data());
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

bool ArtIndex::skipValue(const std::string& t, size_t& i) const {
    // Brackets are counted outside strings; whether the value is good JSON is the parser's
    // business when the symbol is read.
    bool inString = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                return ++i, true;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            return skipBracketed(t, i);
        } else if (c == '}' || c == ']' || c == ',' || c == ' ' || c == '\n' || c == '\r' ||
                   c == '\t') {
            return true;  // the end of a plain value, or of the enclosing object
        }
    }
    return !inString;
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
