/*
 * Draws a stage into a pixel buffer in two walks over the display tree. planObject first numbers
 * the cached layers in drawing order and gathers what they paint opaque; occlusion_ turns that
 * into cover, and clearUncovered blackens only what no layer covers. drawObject then walks the
 * tree again and paints each object from the layer cache, through a group when its parts must fade
 * together, or directly. Both walks must make the same choices, since layerOf_ carries the layer
 * numbers from the first to the second.
 */
#include "engine/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/display/Bitmap.h"
#include "engine/display/Container.h"
#include "engine/display/Shape.h"
#include "engine/display/TextField.h"
#include "engine/render/FontSet.h"
#include "engine/render/GraphicsPainter.h"
#include "engine/render/LayerCache.h"
#include "engine/render/Occlusion.h"
#include "engine/render/PixelRows.h"
#include "engine/render/TextPainter.h"

namespace engine {

namespace {

void setMatrix(cairo_t* cr, const Matrix& m) {
    // Cairo's order is xx, yx, xy, yy, x0, y0. The matrix replaces the current one, so m must
    // already hold the whole way from the object to the device.
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
}

// A matrix Cairo can use: finite, and not squashed flat (it would put the context in error).
bool drawable(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && std::isfinite(m.tx) && std::isfinite(m.ty) &&
           std::abs(det) > 1e-12;
}

Rect intersect(const Rect& a, const Rect& b) {
    if (!a.valid || !b.valid) return {};
    double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    double r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    // Rectangles that only share an edge give an invalid result, which callers take as nothing to
    // draw.
    if (r <= l || btm <= t) return {};
    return Rect::of(l, t, r - l, btm - t);
}

// Where a leaf can put ink, in its own space, cheaply: text may spill a little past its box.
Rect inkBounds(const DisplayObject& obj) {
    if (auto* shape = dynamic_cast<const Shape*>(&obj)) return shape->graphics.inkBounds();
    if (auto* text = dynamic_cast<const TextField*>(&obj)) {
        // With size 20 and outline 2 the margin is 22 on each side, so a box 100 wide counts as
        // 144.
        double m = text->format.size + text->format.outline;
        return Rect::of(-m, -m, text->boxWidth + 2 * m, text->boxHeight + 2 * m);
    }
    return obj.localBounds();
}

// Where a subtree can put ink, in its own space.
Rect inkTree(const DisplayObject& obj) {
    auto* container = dynamic_cast<const Container*>(&obj);
    if (!container) return inkBounds(obj);
    Rect r;
    // Each child's bounds are brought through its own transform into this object's space; obj's
    // own transform is left to the caller.
    for (auto& child : container->children())
        if (child->visible && child->alpha > 0)
            r = r.united(child->transform().applyRect(inkTree(*child)));
    return r;
}

// A button held down is drawn a little smaller about its middle, so a thumb sees it go in.
Matrix pressedLook(const DisplayObject& obj) {
    constexpr double kPressedScale = 0.92;
    Rect b = obj.localBounds();
    if (!b.valid) return {};
    double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    // The offset keeps the middle in place: for a box over 0..100 it is 50 * 0.08 = 4, so the
    // edges land on 4 and 96 and 50 stays at 50.
    return {kPressedScale, 0, 0, kPressedScale, cx * (1 - kPressedScale), cy * (1 - kPressedScale)};
}

// The pixels a rectangle of the screen covers at least half of.
Rect wholePixels(const Rect& r) {
    // The edges are rounded, not the size, so rectangles that share an edge still meet without a
    // gap or overlap.
    double l = std::round(r.x), t = std::round(r.y);
    return Rect::of(l, t, std::round(r.right()) - l, std::round(r.bottom()) - t);
}

bool outside(const Rect& device, const Rect& clip) {
    return !device.valid || device.right() < clip.x || device.x > clip.right() ||
           device.bottom() < clip.y || device.y > clip.bottom();
}

void paintBitmap(cairo_t* cr, const Bitmap& bitmap, double alpha) {
    const auto& data = bitmap.bitmapData();
    if (!data || data->empty() || data->pixels.size() < size_t(data->width) * size_t(data->height))
        return;
    // The decoded pixels are shared and only read here.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(data->pixels.data()));
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        bytes, CAIRO_FORMAT_ARGB32, data->width, data->height, data->width * 4);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             bitmap.smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, data->width, data->height);
    // cairo_fill takes no opacity, so a faded bitmap is clipped to its rectangle and painted
    // instead; the save and restore keep that clip from reaching later drawing.
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    cairo_surface_destroy(s);
}

}  // namespace

// text_ is built from *fonts_, so fonts_ has to be declared before it in the class.
Renderer::Renderer()
    : fonts_(std::make_unique<FontSet>()),
      text_(std::make_unique<TextPainter>(*fonts_)),
      cache_(std::make_unique<LayerCache>()),
      occlusion_(std::make_unique<Occlusion>()) {}

// Defined here because the header only forward-declares the types that the unique_ptr members must
// delete.
Renderer::~Renderer() = default;

void Renderer::setFonts(const std::string& regular, const std::string& bold) {
    fonts_->setPaths(regular.empty() ? FontSet::kDefaultRegular : regular,
                     bold.empty() ? FontSet::kDefaultBold : bold);
    // Layers already kept hold text drawn with the former fonts.
    clearCache();
}

void Renderer::setFontPath(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return setFonts(FontSet::kDefaultRegular, FontSet::kDefaultBold);
    // With an error code passed, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return setFonts((fs::path(path) / "DejaVuSans.ttf").string(),
                        (fs::path(path) / "DejaVuSans-Bold.ttf").string());
    fs::path p(path);
    // "a/Foo.ttf" looks for "a/Foo-Bold.ttf"; without that file the regular face serves for bold
    // as well.
    fs::path bold = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
    setFonts(path, fs::exists(bold, ec) ? bold.string() : path);
}

void Renderer::setCaching(bool on) {
    caching_ = on;
    if (!on) clearCache();
}

void Renderer::clearCache() { cache_->clear(); }

void Renderer::render(const Stage& stage, uint32_t* pixels, int width, int height,
                      int strideBytes) {
    // Cleared before the checks, so a call that draws nothing also reports zeros.
    stats_ = {};
    if (!pixels || width <= 0 || height <= 0 || strideBytes < width * 4) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, strideBytes);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {  // a stride Cairo cannot use
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);

    // The buffer is the screen; a letterboxed view draws nothing in its bars.
    const Stage::View view = stage.viewFor(width, height);
    const Matrix viewMatrix{view.scale, 0, 0, view.scale, view.offset.x, view.offset.y};
    Rect clip = Rect::of(0, 0, width, height);
    if (view.letterboxed) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        clip = intersect(wholePixels(view.shown), clip);
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
    }
    // Cover is rebuilt for each frame: reset, plan, finish. With caching off no layers are added,
    // finish records no cover, and the whole clip is blackened below.
    occlusion_->reset(height);
    layerOf_.clear();
    if (caching_) planObject(stage, viewMatrix, true, clip);
    occlusion_->finish();
    // The pixels are about to be written behind Cairo's back: the flush completes its pending
    // drawing, such as the black bars, and marking dirty afterwards makes it drop anything it held
    // of the old contents.
    cairo_surface_flush(surface);
    clearUncovered(pixels, strideBytes, clip);
    cairo_surface_mark_dirty(surface);
    drawObject(Target{cr, clip, true}, stage, viewMatrix);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    stats_.layerTilesPainted = cache_->tilesPainted();
    stats_.layerTilesMade = cache_->tilesMade();
    cache_->endFrame();
    stats_.layers = cache_->layers();
    stats_.cacheBytes = cache_->bytes();
}

void Renderer::planObject(const DisplayObject& obj, const Matrix& parent, bool opaque,
                          const Rect& clip) {
    // These tests and the matrix steps must stay the same as in drawObject. If they differ, a
    // layer could be counted as covering pixels that it then does not paint, and those would be
    // left uncleared.
    if (!obj.visible || !(obj.alpha > 0)) return;
    Matrix m = parent * obj.transform();
    if (obj.buttonMode && obj.pressed()) m = m * pressedLook(obj);
    if (!drawable(m)) return;
    // Stays true only while the object and all its ancestors are at full opacity; one faded parent
    // lets what is beneath show through.
    opaque = opaque && obj.alpha >= 1;
    if (obj.cacheAsBitmap || kept(obj)) {
        // A layer that is not opaque still gets a number, since later layers may hide parts of it.
        // The walk stops here because the children belong to this layer's picture.
        const int32_t layer = occlusion_->addLayer();
        layerOf_[&obj] = layer;
        if (opaque) cache_->addOpaque(obj, m, obj.alpha, clip, *occlusion_, layer);
        return;
    }
    if (auto* container = dynamic_cast<const Container*>(&obj))
        for (auto& child : container->children()) planObject(*child, m, opaque, clip);
}

void Renderer::clearUncovered(uint32_t* pixels, int strideBytes, const Rect& clip) {
    // Black where no layer of the frame paints opaque. The clip is whole pixels of the buffer.
    constexpr uint32_t kBlack = 0xFF000000;
    const auto x0 = int32_t(clip.x), x1 = int32_t(clip.right());
    const Occlusion::Run* cover = occlusion_->coverRows(-1);
    for (auto y = int32_t(clip.y); y < int32_t(clip.bottom()); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                                size_t(y) * size_t(strideBytes));
        const Occlusion::Run c = cover ? cover[y] : Occlusion::Run{};
        if (c.x1 <= c.x0) {
            PixelRows::fill(row + x0, x1 - x0, kBlack);
            continue;
        }
        // Only the sides of the run are filled: for a clip over 0..100 and a run 30..80, that is
        // 0..30 and 80..100. Runs may reach past the clip, so the ends are clamped; -20..130 fills
        // nothing.
        PixelRows::fill(row + x0, std::clamp(c.x0, x0, x1) - x0, kBlack);
        PixelRows::fill(row + std::clamp(c.x1, x0, x1), x1 - std::clamp(c.x1, x0, x1), kBlack);
    }
}

void Renderer::drawObject(const Target& t, const DisplayObject& obj, const Matrix& parent) {
    // Written as a negation so that an opacity that is not a number is refused too.
    if (!obj.visible || !(obj.alpha > 0)) return;
    Matrix m = parent * obj.transform();
    if (obj.buttonMode && obj.pressed()) m = m * pressedLook(obj);
    if (!drawable(m)) return;
    // Text is kept as its own layer only on the frame itself; inside a layer's pixels it is drawn
    // straight in, unless marked cacheAsBitmap. When drawCached returns false the object is drawn
    // the ordinary way below.
    if (caching_ && (obj.cacheAsBitmap || (t.onScreen && kept(obj))) && drawCached(t, obj, m))
        return;
    if (obj.alpha < 1 && needsGroup(obj))
        drawGrouped(t, obj, m);
    else
        drawSelf(t, obj, m, std::min(1.0, obj.alpha));
}

bool Renderer::drawCached(const Target& t, const DisplayObject& obj, const Matrix& m) {
    auto draw = [this, &obj](cairo_t* cr, const Matrix& at, const Rect& clip) {
        // Drawn at opacity 1, with the object's own opacity handed to paint separately, so the
        // kept pixels do not depend on it. The target leaves onScreen false, so anything nested
        // looks up no layer number.
        drawSelf(Target{cr, clip}, obj, at, 1);
    };
    const Occlusion* occlusion = nullptr;
    int32_t layer = -1;
    if (t.onScreen) {
        auto found = layerOf_.find(&obj);
        // An object that was not planned is painted without occlusion, as nothing is known of what
        // lies over it.
        if (found != layerOf_.end()) occlusion = occlusion_.get(), layer = found->second;
    }
    return cache_->paint(
        obj, m, std::min(1.0, obj.alpha), t.cr, t.clip, draw, [&obj] { return inkTree(obj); },
        occlusion, layer);
}

bool Renderer::kept(const DisplayObject& obj) {
    // Text costs far more to draw than to copy, outlined text most: every text on the screen
    // is kept as pixels while it stays the same, cached or not by its art.
    auto* text = dynamic_cast<const TextField*>(&obj);
    return text && !text->text().empty();
}

bool Renderer::needsGroup(const DisplayObject& obj) {
    // Parts that overlap must fade as one picture, not show through each other.
    if (auto* c = dynamic_cast<const Container*>(&obj)) return c->numChildren() > 0;
    if (auto* s = dynamic_cast<const Shape*>(&obj)) {
        auto& items = s->graphics.items();
        // A stroke lies half over its own fill, so a single item with both already overlaps
        // itself.
        return items.size() > 1 || (items.size() == 1 && items[0].stroke.width > 0 &&
                                    items[0].fill.kind != Paint::Kind::None);
    }
    if (auto* text = dynamic_cast<const TextField*>(&obj)) return text->format.outline > 0;
    return false;
}

void Renderer::drawGrouped(const Target& t, const DisplayObject& obj, const Matrix& m) {
    // Work in device pixels: the group is cut to the visible area and widened to whole pixels, so
    // 10.3..20.6 becomes 10..21.
    Rect area = intersect(m.applyRect(obj.localBounds()), t.clip);
    if (!area.valid) return;
    cairo_save(t.cr);
    cairo_identity_matrix(t.cr);
    // The group covers only the object's pixels.
    cairo_rectangle(t.cr, std::floor(area.x), std::floor(area.y),
                    std::ceil(area.right()) - std::floor(area.x),
                    std::ceil(area.bottom()) - std::floor(area.y));
    cairo_clip(t.cr);
    cairo_push_group(t.cr);
    // The parts are drawn at full opacity and faded once as a whole. Two overlapping parts at 0.5
    // would otherwise add up to 0.75 where they cross. A Cairo group keeps the device coordinates,
    // so m and t.clip hold inside it.
    drawSelf(t, obj, m, 1);
    cairo_pop_group_to_source(t.cr);
    cairo_identity_matrix(t.cr);
    cairo_paint_with_alpha(t.cr, obj.alpha);
    cairo_restore(t.cr);
}

void Renderer::drawSelf(const Target& t, const DisplayObject& obj, const Matrix& m, double alpha) {
    auto* container = dynamic_cast<const Container*>(&obj);
    // Containers are not tested here; each leaf below them makes its own check.
    if (!container && outside(m.applyRect(inkBounds(obj)), t.clip)) return;
    if (auto* shape = dynamic_cast<const Shape*>(&obj)) {
        setMatrix(t.cr, m);
        GraphicsPainter::paint(t.cr, shape->graphics, alpha, m, t.clip);
        ++stats_.objectsDrawn;
    } else if (auto* text = dynamic_cast<const TextField*>(&obj)) {
        setMatrix(t.cr, m);
        text_->paint(t.cr, *text, alpha);
        ++stats_.objectsDrawn;
    } else if (auto* bitmap = dynamic_cast<const Bitmap*>(&obj)) {
        setMatrix(t.cr, m);
        paintBitmap(t.cr, *bitmap, alpha);
        ++stats_.objectsDrawn;
    }
    // Children come after the object's own content and in list order, so later ones lie on top.
    // planObject numbers layers in this same order, which is what makes a higher number mean
    // nearer the front.
    if (container)
        for (auto& child : container->children()) drawObject(t, *child, m);
}

}  // namespace engine
