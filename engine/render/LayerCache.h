#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/display/DisplayObject.h"

namespace engine {

// Pixels of the subtrees marked cacheAsBitmap, kept while their content stays the same and
// painted at whole-pixel offsets. A layer is drawn at the scale and rotation it is shown with;
// a layer more than 2048 px wide or high is kept in 512 x 512 tiles, made only as they come into
// view. A subtree that changes from frame to frame is drawn as vectors until it holds still.
class LayerCache {
  public:
    // Draws the subtree (its content and children, not its own alpha) with the root at matrix m,
    // into cr, whose visible device area is clip.
    using DrawFn = std::function<void(cairo_t* cr, const Matrix& m, const Rect& clip)>;

    static constexpr int32_t kTileSize = 512;
    static constexpr int32_t kMaxUntiled = 2048;

    LayerCache();
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // Paints the object's layer into target (whose visible device area is clip), making it
    // first if needed. False when the object is to be drawn as vectors this time.
    bool paint(const DisplayObject& obj, const Matrix& m, double alpha, cairo_t* target,
               const Rect& clip, const DrawFn& draw);

    // Called once a frame, after drawing: lets go of layers no longer used.
    void endFrame();
    void clear();

    size_t bytes() const { return bytes_; }
    size_t layers() const { return entries_.size(); }
    int32_t tilesMade() const { return tilesMade_; }  // since the last endFrame
    int32_t tilesPainted() const { return tilesPainted_; }

  private:
    struct Tile {
        cairo_surface_t* surface = nullptr;
        int32_t width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    struct Linear {
        double a = 0, b = 0, c = 0, d = 0;
        bool operator==(const Linear& o) const;
    };
    struct Entry {
        std::weak_ptr<const DisplayObject> owner;
        bool built = false;
        uint64_t signature = 0;
        Linear linear;
        bool seen = false;  // what the last frame looked like, built or not
        uint64_t seenSignature = 0;
        Linear seenLinear;
        int32_t boxX = 0, boxY = 0, boxW = 0, boxH = 0;  // layer pixels around the origin
        bool tiled = false;
        std::unordered_map<int64_t, Tile> tiles;
        uint64_t lastUsed = 0;
    };

    Entry* entryFor(const DisplayObject& obj);
    bool refresh(Entry& e, const DisplayObject& obj, const Linear& linear);
    void layout(Entry& e, const DisplayObject& obj, const Linear& linear);
    void dropTiles(Entry& e);
    Tile& tile(Entry& e, int32_t col, int32_t row, const DrawFn& draw);
    void paintTile(cairo_t* target, const Tile& t, double x, double y, double alpha);
    void trim();

    std::unordered_map<const DisplayObject*, Entry> entries_;
    uint64_t frame_ = 1;
    size_t bytes_ = 0;
    int32_t tilesMade_ = 0;
    int32_t tilesPainted_ = 0;
};

}  // namespace engine
