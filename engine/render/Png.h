#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Writes premultiplied ARGB32 pixels (rows strideBytes apart) as a PNG file. False when it
// cannot, with the reason in `why`, or on stderr when no `why` is given.
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int strideBytes, std::string* why = nullptr);

}  // namespace engine
