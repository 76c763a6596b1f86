#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/render/Png.h"

typedef struct _cairo cairo_t;

namespace engine {

class FontSet;
class TextPainter;
class LayerCache;
class Occlusion;

// Draws the display list into a premultiplied ARGB32 buffer (the layout of Cairo's ARGB32 and
// SDL's ARGB8888) with anti-aliasing. The stage's view is mapped onto the buffer (see
// Stage::viewFor): a wide screen shows more of the design plane left and right, and a screen
// of another shape than the one the game was laid out for shows that view with black bars.
// Subtrees marked cacheAsBitmap are kept as pixels while they do not change.
class Renderer {
public:
    struct Stats {
        int32_t objectsDrawn = 0;  // drawn as vectors, text or bitmaps
        int32_t layerTilesPainted = 0;
        int32_t layerTilesMade = 0;
        size_t layers = 0;
        size_t cacheBytes = 0;
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A font file (its bold face is the file with "-Bold" before the extension, if there is
    // one) or a folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf. Empty: the defaults.
    void setFontPath(const std::string& path);
    // Empty paths stand for the defaults (DejaVu Sans and DejaVu Sans Bold from Debian's
    // fonts-dejavu-core).
    void setFonts(const std::string& regular, const std::string& bold);

    // Caching on (the default) or off, for comparisons; turning it off lets go of every layer.
    void setCaching(bool on);
    bool caching() const { return caching_; }
    void clearCache();

    // The buffer is the screen: when its size differs from the stage's screen size, the
    // stage's view is worked out for the buffer.
    void render(const Stage& stage, uint32_t* pixels, int width, int height, int strideBytes);

    const Stats& stats() const { return stats_; }

private:
    struct Target {
        cairo_t* cr;
        Rect clip;              // the visible device area
        bool onScreen = false;  // the frame itself, not a layer's pixels being made
    };

    // Before drawing: which cached layers the frame paints, in order, and what each covers.
    void planObject(const DisplayObject& obj, const Matrix& parent, bool opaque, const Rect& clip);
    void clearUncovered(uint32_t* pixels, int strideBytes, const Rect& clip);
    void drawObject(const Target& t, const DisplayObject& obj, const Matrix& parent);
    void drawGrouped(const Target& t, const DisplayObject& obj, const Matrix& m);
    void drawSelf(const Target& t, const DisplayObject& obj, const Matrix& m, double alpha);
    bool drawCached(const Target& t, const DisplayObject& obj, const Matrix& m);
    static bool needsGroup(const DisplayObject& obj);
    // Drawn from the layer cache though not marked cacheAsBitmap.
    static bool kept(const DisplayObject& obj);

    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<TextPainter> text_;
    std::unique_ptr<LayerCache> cache_;
    std::unique_ptr<Occlusion> occlusion_;
    std::unordered_map<const DisplayObject*, int32_t> layerOf_;  // this frame's layer numbers
    bool caching_ = true;
    Stats stats_;
};

}  // namespace engine
