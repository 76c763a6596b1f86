#pragma once
#include <cairo.h>

#include <string>

namespace engine {

// The two faces text is drawn with, regular and bold, loaded through FreeType from font files.
// A file that cannot be loaded gets one message and the default file in its place; with no
// font at all, text is not drawn.
class FontSet {
public:
    static constexpr const char* kDefaultRegular =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBold =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    void setPaths(const std::string& regular, const std::string& bold);
    const std::string& path(bool bold) const { return bold ? boldPath_ : regularPath_; }

    // The face for the weight, loaded on first use; null when no font file loads.
    cairo_font_face_t* face(bool bold);

private:
    cairo_font_face_t* load(const std::string& path);
    void release();

    std::string regularPath_ = kDefaultRegular;
    std::string boldPath_ = kDefaultBold;
    cairo_font_face_t* regular_ = nullptr;
    cairo_font_face_t* bold_ = nullptr;
    bool triedRegular_ = false, triedBold_ = false;
};

}  // namespace engine
