#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Writes premultiplied ARGB32 pixels (rows strideBytes apart) as a PNG file. False, with a
// message on stderr, when it cannot.
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int strideBytes);

}  // namespace engine
