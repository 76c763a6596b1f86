#include "engine/render/FontSet.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iostream>

namespace engine {

namespace {

// One FreeType library for the process, never closed: Cairo may keep faces in its own caches
// beyond the life of any renderer.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            std::cerr << "render: FreeType did not start; text uses Cairo's own font\n";
            lib = nullptr;
        }
        return lib;
    }();
    return library;
}

const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

FontSet::FontSet() = default;
FontSet::~FontSet() { release(); }

void FontSet::release() {
    if (regular_) cairo_font_face_destroy(regular_);
    if (bold_) cairo_font_face_destroy(bold_);
    regular_ = bold_ = nullptr;
}

void FontSet::setPaths(const std::string& regular, const std::string& bold) {
    if (regular == regularPath_ && bold == boldPath_) return;
    release();
    regularPath_ = regular;
    boldPath_ = bold;
}

cairo_font_face_t* FontSet::face(bool bold) {
    cairo_font_face_t*& slot = bold ? bold_ : regular_;
    if (!slot) slot = load(bold ? boldPath_ : regularPath_, bold);
    return slot;
}

cairo_font_face_t* FontSet::load(const std::string& path, bool bold) {
    FT_Face ft = nullptr;
    FT_Library lib = freetype();
    if (lib && FT_New_Face(lib, path.c_str(), 0, &ft) == 0) {
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
        // The FreeType face lives as long as Cairo's face.
        if (cairo_font_face_set_user_data(face, &kFaceKey, ft, doneFace) == CAIRO_STATUS_SUCCESS)
            return face;
        cairo_font_face_destroy(face);
        FT_Done_Face(ft);
    }
    std::cerr << "render: cannot load the font " << path << "; Cairo's sans face used instead\n";
    return cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                      bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

}  // namespace engine
