#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/MovieClip.h"
#include "engine/library/ArtDefs.h"
#include "engine/library/ArtIndex.h"

namespace engine {

// What the code may ask about a symbol without making one.
struct SymbolInfo {
    std::string name;
    std::string file;  // the art file it came from
    int32_t totalFrames = 1;
    Rect bounds;  // its content on frame 1, in its own space
    double width() const { return bounds.valid ? bounds.width : 0; }
    double height() const { return bounds.valid ? bounds.height : 0; }
};

// The symbol library: art as data, read from assets/library/*.json (format: docs/ART_FORMAT.md),
// and made into display objects by name. A symbol whose name has a registered class is made as
// that class: the factory makes the object, the library gives it its frames and children, then
// calls its constructed() hook.
class Library {
public:
    using Factory = std::function<std::shared_ptr<MovieClip>()>;

    Library();
    ~Library();

    // Reads every *.json file in the folder (in name order). Problems go to stderr; false when
    // the folder cannot be read. A file is only indexed: each of its symbols is read, and
    // checked (that every symbol a child names exists), when it is first asked for. A file that
    // cannot be indexed (not well formed, or naming a symbol an earlier file has) is read whole
    // at once and its symbols checked at the end.
    bool loadFolder(const std::string& folder);
    // One file, or one document's text (`source` names it in messages). References to other
    // symbols are not checked here: call validate() once everything is in.
    bool loadFile(const std::string& path);
    bool loadString(const std::string& json, const std::string& source);
    // Reports each child that names a symbol the library does not hold; returns how many. Reads
    // every symbol not read yet.
    int32_t validate() const;

    void registerClass(const std::string& symbol, Factory factory);

    bool has(const std::string& name) const;
    std::vector<std::string> names() const;
    const SymbolInfo* info(const std::string& name) const;

    // A new instance of the symbol, or nullptr (with a message) for a name the library lacks.
    DisplayObjectPtr create(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> createAs(const std::string& name) const {
        auto obj = create(name);
        auto typed = std::dynamic_pointer_cast<T>(obj);
        if (obj && !typed) wrongType(name);
        return typed;
    }

    // The library the app set up, for code that has no other way to it. Until one is set, an
    // empty library.
    static Library& instance();
    static void setInstance(Library* library);

private:
    using Stack = std::vector<std::string>;

    struct Pending {
        std::shared_ptr<const std::string> text;  // the whole file, shared by its symbols
        std::shared_ptr<const ArtIndex> index;
        size_t symbol = 0;  // in the index
        std::string file;
    };

    void add(SymbolDef def);
    bool index(std::shared_ptr<const std::string> text, const std::string& source);
    // The symbol's definition, read now if it was only indexed; null when there is none.
    const SymbolDef* def(const std::string& name) const;
    std::shared_ptr<MovieClip> build(const std::string& name, Stack& stack, bool withClasses) const;
    void populate(MovieClip& clip, const ClipDef& def, Stack& stack, bool withClasses) const;
    DisplayObjectPtr makeNode(const NodeDef& node, Stack& stack, bool withClasses) const;
    int32_t validateClip(const ClipDef& clip) const;
    void wrongType(const std::string& name) const;

    mutable std::map<std::string, SymbolDef> symbols_;
    mutable std::map<std::string, Pending> pending_;
    std::map<std::string, Factory> classes_;
    mutable std::map<std::string, SymbolInfo> infos_;
};

}  // namespace engine
