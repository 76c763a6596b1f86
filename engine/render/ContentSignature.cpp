#include "engine/render/ContentSignature.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/display/Bitmap.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "engine/display/TextField.h"

namespace engine {

namespace {

// A word at a time: each step (xor, multiply by an odd number, fold the high half down) is
// one to one, so two sequences that differ in one word always sign differently.
class Hasher {
public:
    void add(uint64_t v) {
        h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ULL;
        h_ ^= h_ >> 32;
    }
    void add(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(const void* ptr) { add(uint64_t(reinterpret_cast<uintptr_t>(ptr))); }
    void add(const std::string& s) {
        add(uint64_t(s.size()));
        for (size_t i = 0; i < s.size(); i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, s.data() + i, std::min<size_t>(8, s.size() - i));
            add(word);
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

void addPlacement(Hasher& h, const DisplayObject& obj) {
    h.add(obj.x);
    h.add(obj.y);
    h.add(obj.scaleX);
    h.add(obj.scaleY);
    h.add(obj.rotation());
    h.add(obj.alpha);
}

void addText(Hasher& h, const TextField& t) {
    h.add(t.text());
    const TextFormat& f = t.format;
    h.add(f.font);
    h.add(f.size);
    h.add(uint64_t(f.color) << 32 | f.outlineColor);
    // Packs three values into one: bold is bit 8, align starts at bit 1, multiline is bit 0. Bold
    // with an align value of 2 and multiline gives 256 + 4 + 1 = 261.
    h.add(uint64_t(f.bold) << 8 | uint64_t(f.align) << 1 | uint64_t(t.multiline));
    h.add(f.outline);
    h.add(t.boxWidth);
    h.add(t.boxHeight);
}

void addGraphics(Hasher& h, const Graphics& g) {
    h.add(g.version());
    uint64_t ops = 0;
    for (auto& item : g.items()) ops += item.path.size();
    // The item count sits in the high half and the total of path ops in the low half, so ops
    // appended to an existing path show as well as new items.
    h.add(uint64_t(g.items().size()) << 32 | ops);
}

void addContent(Hasher& h, const DisplayObject& obj) {
    h.add(&obj);
    h.add(obj.contentVersion());
    // A display object is a container or one of the three leaves, never two of them: the casts
    // stop at the first that holds.
    if (auto* container = dynamic_cast<const Container*>(&obj)) {
        if (auto* clip = dynamic_cast<const MovieClip*>(container))
            h.add(uint64_t(clip->currentFrame()));
        h.add(uint64_t(container->numChildren()));
        for (auto& child : container->children()) {
            h.add(uint64_t(child->visible));
            if (!child->visible) continue;
            addPlacement(h, *child);
            addContent(h, *child);
        }
    } else if (auto* shape = dynamic_cast<const Shape*>(&obj)) {
        addGraphics(h, shape->graphics);
    } else if (auto* text = dynamic_cast<const TextField*>(&obj)) {
        addText(h, *text);
    } else if (auto* bitmap = dynamic_cast<const Bitmap*>(&obj)) {
        h.add(bitmap->bitmapData().get());
        h.add(uint64_t(bitmap->smoothing));
    }
}

}  // namespace

uint64_t ContentSignature::of(const DisplayObject& root) {
    Hasher h;
    addContent(h, root);
    return h.value();
}

}  // namespace engine
