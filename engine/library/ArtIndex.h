#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Where each symbol of an art file's text lies, found without parsing it: a file of many large
// symbols (the level clips) is read one symbol at a time, when the game first asks for it.
class ArtIndex {
public:
    struct Span {
        size_t begin = 0, end = 0;  // [begin, end) of the text
    };
    struct Symbol {
        std::string name;
        Span key;    // the quoted name as written
        Span value;  // its object
    };

    // False when the text is not an object with a "symbols" object of plainly named members
    // (the whole file is then parsed at once, which says what is wrong with it).
    bool scan(const std::string& text);

    const std::vector<Symbol>& symbols() const { return symbols_; }
    // One symbol as a document of its own, with the file's palette.
    std::string document(const std::string& text, const Symbol& symbol) const;

private:
    bool skipValue(const std::string& t, size_t& i) const;
    bool readKey(const std::string& t, size_t& i, Span& key, std::string& name) const;
    static void skipSpace(const std::string& t, size_t& i);
    bool scanSymbols(const std::string& t, size_t& i);

    std::vector<Symbol> symbols_;
    Span palette_;
    bool hasPalette_ = false;
};

}  // namespace engine
