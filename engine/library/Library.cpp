/*
 * Keeps art symbols by name and builds display objects from them. A file is normally just indexed,
 * its symbols waiting in pending_ until def() parses one on first need and moves it to symbols_.
 * Creating and measuring both go through build(), which fills a clip with populate(); that makes
 * each child with makeNode(), which returns to build() for a nested symbol. One stack of names
 * goes down this loop to stop a symbol that contains itself. Registered classes may supply the
 * object in place of a plain clip.
 */
#include "engine/library/Library.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/display/Shape.h"
#include "engine/display/TextField.h"
#include "engine/library/ArtParser.h"

namespace engine {

namespace {

// The pointer is not owned: whoever installs a library keeps it alive, and it is null until then.
Library*& installed() {
    static Library* library = nullptr;
    return library;
}

void applyPlacement(DisplayObject& obj, const NodeDef& node) {
    obj.name = node.name;
    obj.x = node.x;
    obj.y = node.y;
    obj.scaleX = node.scaleX;
    obj.scaleY = node.scaleY;
    obj.setRotation(node.rotation);
    obj.alpha = node.alpha;
    obj.visible = node.visible;
    // Combined with or, so a placement can turn caching on but not undo what the symbol itself
    // set.
    obj.cacheAsBitmap = obj.cacheAsBitmap || node.cacheAsBitmap;
    obj.buttonMode = node.buttonMode;
    // Left unset in the art, these two keep what the object's class chose.
    if (node.mouseEnabled) obj.mouseEnabled = *node.mouseEnabled;
    if (auto* container = dynamic_cast<Container*>(&obj); container && node.mouseChildren)
        container->mouseChildren = *node.mouseChildren;
    for (auto& [key, value] : node.props) obj.setProp(key, value);
}

std::shared_ptr<TextField> makeText(const NodeDef& node) {
    auto text = std::make_shared<TextField>();
    text->format = node.format;
    text->boxWidth = node.boxWidth;
    text->boxHeight = node.boxHeight;
    text->multiline = node.multiline;
    text->setText(node.text);
    return text;
}

}  // namespace

Library::Library() = default;
// Without this, instance() would hand out a destroyed library; another one installed meanwhile is
// left alone.
Library::~Library() {
    if (installed() == this) installed() = nullptr;
}

// Falls back to a library with nothing loaded, so callers get a reference even before
// setInstance().
Library& Library::instance() {
    static Library empty;
    return installed() ? *installed() : empty;
}

void Library::setInstance(Library* library) { installed() = library; }

bool Library::loadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::cerr << "library: no art folder at " << folder << "\n";
        return false;
    }
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) {
        std::cerr << "library: cannot read the art folder " << folder << ": " << ec.message()
                  << "\n";
        return false;
    }
    // Directory order is unspecified, and when two files define one symbol the later file wins:
    // b.json replaces a.json on every machine.
    std::sort(files.begin(), files.end());
    if (files.empty()) std::cerr << "library: no art files (*.json) in " << folder << "\n";
    // A file that fails to load does not stop the others, nor change the result.
    for (auto& f : files) loadFile(f.string());
    // What was only indexed is checked as it is read.
    for (auto& [name, def] : symbols_) validateClip(def.clip);
    return true;
}

bool Library::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "library: cannot open " << path << "\n";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = std::filesystem::path(path).filename().string();
    // Only indexed: the first frame needs a few symbols of the hundred and more, and the level
    // clips, of which a run shows one, are four fifths of the text.
    if (index(std::make_shared<const std::string>(text.str()), source)) return true;
    // Reached when the index refuses the text: its layout is not plain enough, or a name is
    // already known, which add() then reports.
    return loadString(text.str(), source);
}

// All names are checked before the first is stored, so a refusal leaves pending_ untouched for the
// full parse that follows.
bool Library::index(std::shared_ptr<const std::string> text, const std::string& source) {
    auto idx = std::make_shared<ArtIndex>();
    if (!idx->scan(*text)) return false;
    for (const auto& s : idx->symbols())
        if (symbols_.count(s.name) || pending_.count(s.name)) return false;  // said at once
    for (size_t i = 0; i < idx->symbols().size(); ++i) {
        infos_.erase(idx->symbols()[i].name);
        // Each entry shares the text and the index, which live until the last symbol waiting on
        // them is taken.
        pending_[idx->symbols()[i].name] = Pending{text, idx, i, source};
    }
    return true;
}

const SymbolDef* Library::def(const std::string& name) const {
    auto found = symbols_.find(name);
    if (found != symbols_.end()) return &found->second;
    auto pending = pending_.find(name);
    if (pending == pending_.end()) return nullptr;
    // Copied, then erased before parsing: otherwise add() would find the name still pending and
    // report the symbol as replacing itself. A symbol that fails to parse is thus gone too, and is
    // not tried again.
    const Pending p = pending->second;
    pending_.erase(pending);
    std::vector<SymbolDef> defs;
    const auto& symbol = p.index->symbols()[p.symbol];
    if (!ArtParser(p.file).parse(p.index->document(*p.text, symbol), defs) || defs.empty())
        return nullptr;
    const_cast<Library*>(this)->add(std::move(defs.front()));
    const SymbolDef& made = symbols_.at(name);
    // Checks names through has(), which counts pending ones, so reading one symbol does not pull
    // in those it refers to.
    validateClip(made.clip);
    return &made;
}

bool Library::loadString(const std::string& json, const std::string& source) {
    std::vector<SymbolDef> defs;
    if (!ArtParser(source).parse(json, defs)) return false;
    for (auto& d : defs) add(std::move(d));
    return true;
}

void Library::add(SymbolDef def) {
    auto old = symbols_.find(def.name);
    auto indexed = pending_.find(def.name);
    const std::string* replaced = old != symbols_.end()       ? &old->second.file
                                  : indexed != pending_.end() ? &indexed->second.file
                                                              : nullptr;
    // Printed before the erase below, since `replaced` may point into the pending entry.
    if (replaced != nullptr)
        std::cerr << "library: " << def.file << ": symbol '" << def.name
                  << "' replaces the one from " << *replaced << "\n";
    if (indexed != pending_.end()) pending_.erase(indexed);
    // The cached size and frame count belong to the old definition.
    infos_.erase(def.name);
    std::string name = def.name;
    symbols_[name] = std::move(def);
}

// The loop ends because def() takes its name out of pending_ whether or not the parse succeeds.
int32_t Library::validate() const {
    while (!pending_.empty()) def(pending_.begin()->first);
    int32_t problems = 0;
    for (auto& [name, def] : symbols_) problems += validateClip(def.clip);
    return problems;
}

int32_t Library::validateClip(const ClipDef& clip) const {
    int32_t problems = 0;
    for (auto& node : clip.children) {
        if (node.kind == NodeDef::Kind::Symbol && !has(node.symbol)) {
            std::cerr << "library: " << node.where << ": unknown symbol '" << node.symbol << "'\n";
            ++problems;
        }
        if (node.kind == NodeDef::Kind::Clip) problems += validateClip(node.clip.front());
    }
    return problems;
}

void Library::registerClass(const std::string& symbol, Factory factory) {
    classes_[symbol] = std::move(factory);
}

bool Library::has(const std::string& name) const {
    return symbols_.count(name) > 0 || pending_.count(name) > 0 || classes_.count(name) > 0;
}

// A name is in at most one of the two maps, so none is listed twice. Symbols that have a class but
// no art are not listed.
std::vector<std::string> Library::names() const {
    std::vector<std::string> out;
    for (auto& [name, def] : symbols_) out.push_back(name);
    for (auto& [name, p] : pending_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

// Null for a name with a class but no art, as there is nothing to measure.
const SymbolInfo* Library::info(const std::string& name) const {
    auto cached = infos_.find(name);
    if (cached != infos_.end()) return &cached->second;
    const SymbolDef* d = def(name);
    if (!d) return nullptr;
    // Measured on a plain instance: the game's classes are not run for a look at the art.
    Stack stack;
    auto clip = build(name, stack, false);
    SymbolInfo out{name, d->file, d->clip.frames, clip->localBounds()};
    return &infos_.emplace(name, std::move(out)).first->second;
}

DisplayObjectPtr Library::create(const std::string& name) const {
    Stack stack;
    auto clip = build(name, stack, true);
    if (!clip) std::cerr << "library: no symbol '" << name << "'\n";
    return clip;
}

void Library::wrongType(const std::string& name) const {
    std::cerr << "library: symbol '" << name << "' is not of the type asked for\n";
}

std::shared_ptr<MovieClip> Library::build(const std::string& name, Stack& stack,
                                          bool withClasses) const {
    const SymbolDef* d = def(name);
    // Without classes the lookup counts as a miss, and nested symbols are built plain too.
    auto cls = withClasses ? classes_.find(name) : classes_.end();
    if (!d && cls == classes_.end()) return nullptr;
    // The stack holds the symbols now being filled, not those finished: A may hold B twice, but in
    // A > B > A the inner A is refused.
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
        std::cerr << "library: " << (d ? d->file + ": " : "") << "symbol '" << name
                  << "' contains itself; the inner one is left out\n";
        return nullptr;
    }
    std::shared_ptr<MovieClip> clip = cls != classes_.end() ? cls->second() : nullptr;
    if (cls != classes_.end() && !clip)
        std::cerr << "library: the class of '" << name << "' made nothing; a plain clip used\n";
    if (!clip) clip = std::make_shared<MovieClip>();
    if (d) {
        stack.push_back(name);
        populate(*clip, d->clip, stack, withClasses);
        stack.pop_back();
    }
    // Runs once the children are in place. For a nested symbol that is before its parent's
    // constructed(), and before applyPlacement() gives it a name and position.
    if (cls != classes_.end()) clip->constructed();
    return clip;
}

void Library::populate(MovieClip& clip, const ClipDef& def, Stack& stack, bool withClasses) const {
    clip.setTotalFrames(def.frames);
    clip.loop = def.loop;
    clip.cacheAsBitmap = clip.cacheAsBitmap || def.cacheAsBitmap;
    int32_t depth = 0;
    for (auto& node : def.children) {
        auto obj = makeNode(node, stack, withClasses);
        // A child left out uses up no depth: if the second of three is missing, the others get 0
        // and 1.
        if (!obj) continue;
        applyPlacement(*obj, node);
        // In a clip of 10 frames, a last of 0 or 15 becomes 10, and 4 stays 4.
        int32_t last = node.last > 0 ? std::min(node.last, def.frames) : def.frames;
        clip.addTimelineChild(obj, node.first, last, depth++, node.keys);
    }
    if (def.autoplay) clip.play();
}

DisplayObjectPtr Library::makeNode(const NodeDef& node, Stack& stack, bool withClasses) const {
    switch (node.kind) {
        case NodeDef::Kind::Symbol: {
            auto clip = build(node.symbol, stack, withClasses);
            if (!clip) {
                // A symbol refused for containing itself still exists here, and build() has
                // already reported it.
                if (!has(node.symbol))
                    std::cerr << "library: " << node.where << ": unknown symbol '" << node.symbol
                              << "'; left out\n";
                return nullptr;
            }
            // Applied after build(), so the instance has the last word over the symbol's autoplay.
            // play follows startFrame, so a clip can be sent to frame 5 and then run from there.
            if (node.startFrame > 0) clip->gotoAndStop(node.startFrame);
            if (node.play) *node.play ? clip->play() : clip->stop();
            return clip;
        }
        case NodeDef::Kind::Shape: {
            auto shape = std::make_shared<Shape>();
            shape->graphics = node.graphics;
            return shape;
        }
        case NodeDef::Kind::Text:
            return makeText(node);
        case NodeDef::Kind::Clip: {
            auto clip = std::make_shared<MovieClip>();
            // An inline clip has no name to push, but passing the same stack on still catches a
            // symbol that contains itself through one.
            populate(*clip, node.clip.front(), stack, withClasses);
            return clip;
        }
    }
    return nullptr;
}

}  // namespace engine
