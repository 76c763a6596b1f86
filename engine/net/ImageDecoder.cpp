/*
 * Turns the bytes of a PNG or JPEG file into a bitmap of premultiplied ARGB pixels. decode() tells
 * the format from the leading bytes, reads the claimed size straight from the header and refuses a
 * picture that is too large before any codec runs. Only then does SDL_image decode it, and the
 * surface is converted to one pixel layout and copied out. A refusal gives null, with the reason
 * in `why` when the caller passed one.
 */
#include "engine/net/ImageDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "engine/net/SdlImageApi.h"

namespace engine {
namespace {

enum class Format { None, Png, Jpeg };

struct Size {
    int64_t width = 0;
    int64_t height = 0;
};

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Goes through uint8_t because char may be signed: 0xFF would otherwise widen to 0xFFFFFFFF and
// spoil the shifts and comparisons built on it.
uint32_t byteAt(const std::string& bytes, size_t i) { return uint8_t(bytes[i]); }

uint32_t bigEndian16(const std::string& bytes, size_t i) {
    return byteAt(bytes, i) << 8 | byteAt(bytes, i + 1);
}

uint32_t bigEndian32(const std::string& bytes, size_t i) {
    return bigEndian16(bytes, i) << 16 | bigEndian16(bytes, i + 2);
}

// Input shorter than a signature, even empty, just compares unequal and ends as None.
Format sniff(const std::string& bytes) {
    static const std::string png("\x89PNG\r\n\x1a\n", 8);
    static const std::string jpeg("\xFF\xD8\xFF", 3);
    if (bytes.compare(0, png.size(), png) == 0) return Format::Png;
    if (bytes.compare(0, jpeg.size(), jpeg) == 0) return Format::Jpeg;
    return Format::None;
}

// The first chunk of a PNG is IHDR, with the width and height right after its type.
std::optional<Size> pngSize(const std::string& bytes) {
    // The size test must come first, since compare() throws when its start lies past the end. The
    // 24 bytes are the signature (8), chunk length (4), type (4), width (4) and height (4).
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return std::nullopt;
    return Size{bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

// These markers stand alone, with no length field after them, so the walk steps over two bytes
// only.
bool isStandaloneMarker(uint32_t marker) {
    return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// C4, C8 and CC lie inside the range but do not start a frame: C4 and CC carry coding tables, and
// C8 is reserved.
bool isFrameHeader(uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the JPEG segments up to the frame header, which holds the height and the width.
std::optional<Size> jpegSize(const std::string& bytes) {
    // Starts past the two-byte start-of-image marker that sniff() has already matched.
    size_t i = 2;
    while (i + 4 <= bytes.size()) {
        if (byteAt(bytes, i) != 0xFF) return std::nullopt;
        const uint32_t marker = byteAt(bytes, i + 1);
        if (marker == 0xFF) {
            ++i;  // fill byte
        } else if (isStandaloneMarker(marker)) {
            i += 2;
        } else if (isFrameHeader(marker)) {
            // The loop guarantees only four bytes. Marker, length, precision, height and width
            // take nine, with height stored before width.
            if (i + 9 > bytes.size()) return std::nullopt;
            return Size{bigEndian16(bytes, i + 7), bigEndian16(bytes, i + 5)};
        } else if (marker == 0xD9 || marker == 0xDA) {
            return std::nullopt;  // the image ended or its data began without a frame header
        } else {
            const uint32_t length = bigEndian16(bytes, i + 2);
            if (length < 2) return std::nullopt;
            // The length counts its own two bytes but not the marker's: a segment at 2 with length
            // 16 puts the next marker at 20.
            i += 2 + length;
        }
    }
    return std::nullopt;
}

uint32_t premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    // Adding 127 rounds to the nearest value: colour 255 at alpha 128 gives 32767 / 255 = 128,
    // where plain division of 100 * 128 + 127 gives 50.
    const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scale(argb >> 16 & 255) << 16 | scale(argb >> 8 & 255) << 8 |
           scale(argb & 255);
}

std::shared_ptr<BitmapData> toBitmap(SDL_Surface* argb) {
    auto bitmap = std::make_shared<BitmapData>(argb->w, argb->h);
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    const auto* base = static_cast<const uint8_t*>(argb->pixels);
    for (int32_t y = 0; y < argb->h; ++y) {
        // Rows are found by pitch, in bytes, because a surface may pad each row beyond its width;
        // the bitmap's own rows are packed.
        const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(argb->pitch));
        uint32_t* out = bitmap->pixels.data() + size_t(y) * size_t(argb->w);
        for (int32_t x = 0; x < argb->w; ++x) out[x] = premultiply(row[x]);
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    return bitmap;
}

BitmapDataPtr refuse(std::string* why, std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return nullptr;
}

}  // namespace

BitmapDataPtr ImageDecoder::decode(const std::string& bytes, std::string* why, int64_t maxPixels) {
    const Format format = sniff(bytes);
    if (format == Format::None) return refuse(why, "not a PNG or JPEG picture");
    // SDL_RWFromConstMem takes the length as an int, so a longer input could not be passed on.
    if (bytes.size() > size_t(INT_MAX)) return refuse(why, "the picture file is too large");
    const std::optional<Size> size = format == Format::Png ? pngSize(bytes) : jpegSize(bytes);
    if (!size || size->width <= 0 || size->height <= 0) {
        return refuse(why, "the picture's header is damaged");
    }
    // The sides are tested before the product, as two 32-bit sides from a PNG could overflow it.
    // The caller's maxPixels can lower the limit but not raise it.
    if (size->width > kMaxSide || size->height > kMaxSide ||
        size->width * size->height > std::min(maxPixels, kMaxPixels)) {
        return refuse(why, "the picture claims " + std::to_string(size->width) + " x " +
                               std::to_string(size->height) + " pixels, more than we decode");
    }

    std::string missing;
    const SdlImageApi* codecs = SdlImageApi::get(&missing);
    if (codecs == nullptr) return refuse(why, "cannot decode the picture: " + missing);
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes SDL_image close the source, also when loading fails. The source reads `bytes` in
    // place, without a copy.
    SurfacePtr decoded(codecs->LoadTyped_RW(source, 1, format == Format::Png ? "PNG" : "JPG"));
    if (!decoded) return refuse(why, std::string("cannot decode the picture: ") + SDL_GetError());
    // Gives every picture one 32-bit layout, alpha in the top byte, which premultiply() relies on.
    SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return refuse(why, std::string("cannot convert the picture: ") + SDL_GetError());
    return toBitmap(argb.get());
}

void ImageDecoder::releaseThreadState() {
#if SDL_VERSION_ATLEAST(2, 0, 16)
    // Frees what SDL keeps for the calling thread, so it has to run on the thread that decoded, as
    // its last use of SDL.
    SDL_TLSCleanup();
#else
    SDL_ClearError();  // the text goes; its buffer stays until the process ends
#endif
}

}  // namespace engine
