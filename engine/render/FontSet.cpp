#include "engine/render/FontSet.h"

#include <cairo-ft.h>
#include <ft2build.h>

#include "engine/io/InputFile.h"
#include FT_FREETYPE_H

#include <iostream>

namespace engine {

namespace {

// One FreeType library for the process, never closed: Cairo may keep faces in its own caches
// beyond the life of any renderer.
FT_Library freetype() {
    // Runs once: a failed start stays null and is not tried again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            std::cerr << "render: FreeType did not start; no text is drawn\n";
            lib = nullptr;
        }
        return lib;
    }();
    return library;
}

// Cairo tells user data apart by the key's address, so its content does not matter.
const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

FontSet::FontSet() = default;
FontSet::~FontSet() { release(); }

// Drops only this set's references; doneFace runs once Cairo has let go of the face too. Clearing
// the tried flags lets face() load again.
void FontSet::release() {
    if (regular_) cairo_font_face_destroy(regular_);
    if (bold_) cairo_font_face_destroy(bold_);
    regular_ = bold_ = nullptr;
    triedRegular_ = triedBold_ = false;
}

void FontSet::setPaths(const std::string& regular, const std::string& bold) {
    // Unchanged paths keep the loaded faces, and also the memory of a failed load.
    if (regular == regularPath_ && bold == boldPath_) return;
    release();
    regularPath_ = regular;
    boldPath_ = bold;
}

// The set keeps ownership of the returned face; setPaths with other paths releases it.
cairo_font_face_t* FontSet::face(bool bold) {
    cairo_font_face_t*& slot = bold ? bold_ : regular_;
    bool& tried = bold ? triedBold_ : triedRegular_;
    if (!slot && !tried) {
        tried = true;
        const std::string& path = bold ? boldPath_ : regularPath_;
        const char* fallback = bold ? kDefaultBold : kDefaultRegular;
        slot = load(path);
        // When the path already is the default, a second attempt would only fail again with the
        // same message.
        if (!slot && path != fallback) slot = load(fallback);
        if (!slot)
            std::cerr << "render: no font to draw " << (bold ? "bold " : "") << "text with\n";
    }
    return slot;
}

cairo_font_face_t* FontSet::load(const std::string& path) {
    // FreeType would read a device such as /dev/zero without end, or wait on a pipe for ever.
    if (const std::string why = InputFile::whyNotRegular(path); !why.empty()) {
        std::cerr << "render: cannot load the font " << path << ": it " << why << "\n";
        return nullptr;
    }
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
    std::cerr << "render: cannot load the font " << path << "\n";
    return nullptr;
}

}  // namespace engine
