#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/render/InkRuns.h"

namespace engine {

// Pixels of the subtrees marked cacheAsBitmap, kept while their content stays the same. A layer
// is drawn at the scale it is shown with and at the fraction of a pixel it first stood at, then
// painted at whole-pixel offsets from there as it moves. A layer that only turns (a wheel, a
// truck's body) is painted turned, resampled; one more than 1024 px wide or high is kept in
// 256 x 256 tiles, made only as they come into view and let go soon after they leave it, and
// is drawn anew when it turns. A subtree that changes from frame to frame is drawn as vectors
// until it holds still. Where a layer's rows are wholly opaque they are copied rather than
// blended, and empty ones are not painted.
class LayerCache {
public:
    // Draws the subtree (its content and children, not its own alpha) with the root at matrix m,
    // into cr, whose visible device area is clip.
    using DrawFn = std::function<void(cairo_t* cr, const Matrix& m, const Rect& clip)>;
    // Where the subtree may put ink, in the root's own space.
    using BoundsFn = std::function<Rect()>;

    // Small tiles hold little beyond the edges of the view (half the memory of 512 x 512 ones
    // for a full-screen layer) and cost no more to paint, measured.
    static constexpr int32_t kTileSize = 256;
    // Larger layers are tiled, so that only what is in view (and not covered) is held.
    static constexpr int32_t kMaxUntiled = 1024;

    LayerCache();
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // Paints the object's layer into target (whose visible device area is clip), making it
    // first if needed. False when the object is to be drawn as vectors this time.
    // Given an occlusion and the layer's number there, what later layers cover is not painted.
    bool paint(const DisplayObject& obj, const Matrix& m, double alpha, cairo_t* target,
               const Rect& clip, const DrawFn& draw, const BoundsFn& bounds,
               const Occlusion* occlusion = nullptr, int32_t layer = -1);
    // Before a frame is drawn: adds to the occlusion the device boxes that paint() would paint
    // wholly opaque now from pixels it already holds (a layer to be made or drawn anew adds
    // none). Only for a layer whose every ancestor is opaque.
    void addOpaque(const DisplayObject& obj, const Matrix& m, double alpha, const Rect& clip,
                   Occlusion& occlusion, int32_t layer);

    // Called once a frame, after drawing: lets go of layers and tiles not shown for a while.
    void endFrame();
    void clear();

    size_t bytes() const;  // pixels held, spare tile memory included
    size_t layers() const { return entries_.size(); }
    int32_t tilesMade() const { return tilesMade_; }  // since the last endFrame
    int32_t tilesPainted() const { return tilesPainted_; }

private:
    struct Tile {
        cairo_surface_t* surface = nullptr;
        int32_t width = 0, height = 0;
        InkRuns ink;
        uint64_t lastUsed = 0;
    };
    struct Linear {
        double a = 0, b = 0, c = 0, d = 0;
        bool operator==(const Linear& o) const;
    };
    // A linear map split into a turn and what is left once the turn is taken out (its x axis
    // then points right): two poses with the same upright part differ by a rotation only.
    struct Pose {
        Linear upright;
        double turn = 0;  // radians
    };
    struct Entry {
        std::weak_ptr<const DisplayObject> owner;
        bool built = false;
        uint64_t signature = 0;
        Linear linear;  // the pixels were drawn at this
        Pose pose;
        double phaseX = 0, phaseY = 0;  // and at this fraction of a pixel
        bool seen = false;              // what the last frame looked like, built or not
        uint64_t seenSignature = 0;
        Pose seenPose;
        int32_t boxX = 0, boxY = 0, boxW = 0, boxH = 0;  // layer pixels around the origin
        bool tiled = false;
        std::unordered_map<int64_t, Tile> tiles;
        uint64_t lastUsed = 0;
        // The signature worked out this frame before drawing, so drawing need not again.
        uint64_t frameSignature = 0;
        uint64_t frameSignatureAt = 0;
    };
    struct TileRange {
        int32_t c0, c1, r0, r1;
    };

    static Pose poseOf(const Matrix& m);
    static bool samePose(const Entry& e, const Pose& a, const Pose& b);
    Entry* entryFor(const DisplayObject& obj);
    bool refresh(Entry& e, const DisplayObject& obj, const Matrix& m, const BoundsFn& bounds);
    void layout(Entry& e, const Rect& bounds);
    void dropTiles(Entry& e);
    void dropOldTiles(Entry& e);
    Tile& tile(Entry& e, int32_t col, int32_t row, const DrawFn& draw);
    cairo_surface_t* newSurface(int32_t width, int32_t height);
    void release(Tile& t);
    uint64_t signature(Entry& e, const DisplayObject& obj);
    // Where an upright layer's top left lands, in whole device pixels.
    static Point uprightOrigin(const Entry& e, const Matrix& m);
    static bool hidden(const Entry& e, int32_t col, int32_t row, double x, double y,
                       const Rect& clip, const Occlusion& occlusion, int32_t layer);
    static TileRange tilesIn(const Entry& e, double ox, double oy, const Rect& clip);
    void paintUpright(Entry& e, double ox, double oy, double alpha, cairo_t* target,
                      const Rect& clip, const DrawFn& draw, const Occlusion* occlusion,
                      int32_t layer);
    void paintTurned(Entry& e, const Matrix& m, double turn, double alpha, cairo_t* target,
                     const Rect& clip, const DrawFn& draw);
    void trim();

    std::unordered_map<const DisplayObject*, Entry> entries_;
    // Full-size tile surfaces let go of, kept to be drawn into again: fresh memory costs more
    // to touch for the first time than a tile costs to clear.
    std::vector<cairo_surface_t*> spare_;
    uint64_t spareUsed_ = 0;  // the frame a spare was last put by or taken
    uint64_t frame_ = 1;
    size_t bytes_ = 0;
    int32_t tilesMade_ = 0;
    int32_t tilesPainted_ = 0;
};

}  // namespace engine
