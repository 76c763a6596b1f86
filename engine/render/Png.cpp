/*
 * Encodes a caller's ARGB32 pixels as PNG bytes in memory, then hands the finished bytes to
 * OutputFile in one call. The pixels are checked, then wrapped rather than copied in a Cairo
 * surface that lives just long enough to be encoded. A failure at any of these steps goes through
 * refuse, whose false becomes the result.
 */
#include "engine/render/Png.h"

#include <cairo.h>

#include <iostream>

#include "engine/io/OutputFile.h"

namespace engine {

namespace {
// Cairo delivers the encoded data in pieces; closure is the std::string that collects them.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool refuse(const std::string& path, std::string* why, const std::string& reason) {
    if (why != nullptr) {
        *why = reason;
    } else {
        std::cerr << "render: cannot write " << path << ": " << reason << "\n";
    }
    return false;
}
}  // namespace

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int strideBytes, std::string* why) {
    // A width of 10 needs a stride of at least 40 bytes, and 42 is turned away because rows must
    // start on whole pixels.
    if (!pixels || width <= 0 || height <= 0 ||
        strideBytes < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) ||
        strideBytes % 4) {
        return refuse(path, why, "bad pixel buffer");
    }
    // Cairo only reads the pixels to write them out.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels));
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, strideBytes);
    // Made whole in memory first, so the file's own error (a full disk) is the one reported.
    std::string bytes;
    cairo_status_t status = cairo_surface_write_to_png_stream(s, &appendTo, &bytes);
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) return refuse(path, why, cairo_status_to_string(status));
    std::string reason;
    return OutputFile::write(path, bytes, reason) || refuse(path, why, reason);
}

}  // namespace engine
