#include "engine/render/Png.h"

#include <cairo.h>

#include <iostream>

namespace engine {

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int strideBytes) {
    if (!pixels || width <= 0 || height <= 0 ||
        strideBytes < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) ||
        strideBytes % 4) {
        std::cerr << "render: no PNG written to " << path << ": bad pixel buffer\n";
        return false;
    }
    // Cairo only reads the pixels to write them out.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels));
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, strideBytes);
    cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "render: cannot write " << path << ": " << cairo_status_to_string(status)
                  << "\n";
        return false;
    }
    return true;
}

}  // namespace engine
