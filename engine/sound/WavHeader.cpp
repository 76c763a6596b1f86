/*
 * Reads a WAV file's format and frame count by walking its chunks, without reading the samples
 * themselves. read() takes the format from the "fmt " chunk through parseFormat() and stops at the
 * "data" chunk, whose size gives the frames. The format has to come first, since it tells how many
 * bytes a frame takes.
 */
#include "engine/sound/WavHeader.h"

#include <array>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xfffe;

// Builds the value from the last byte down, as WAV fields are little-endian, whatever the
// machine's own order: 44 AC 00 00 gives 0xAC44, which is 44100.
uint32_t little(const unsigned char* p, int32_t bytes) {
    uint32_t v = 0;
    for (int32_t i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

std::optional<Format> parseFormat(std::ifstream& in, uint32_t size, std::string& error) {
    std::array<unsigned char, 16> f{};
    if (size < f.size() || !in.read(reinterpret_cast<char*>(f.data()), f.size())) {
        error = "format chunk too short";
        return std::nullopt;
    }
    // Skips extra format fields and the pad byte after an odd-sized chunk, so the next read starts
    // on a chunk header: size 18 skips 2, size 17 skips 1 + 1.
    in.seekg(size - f.size() + (size & 1), std::ios::cur);
    Format fmt{static_cast<uint16_t>(little(&f[0], 2)), static_cast<uint16_t>(little(&f[2], 2)),
               little(&f[4], 4), static_cast<uint16_t>(little(&f[14], 2))};
    const bool known = fmt.tag == kPcm || fmt.tag == kFloat || fmt.tag == kExtensible;
    // Whole-byte sample sizes and at least one channel keep the frame size above zero, which
    // read() divides by.
    const bool sized = fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32;
    if (!known || !sized || fmt.channels == 0 || fmt.channels > 8 || fmt.rate == 0) {
        error = "unsupported WAV format";
        return std::nullopt;
    }
    return fmt;
}

}  // namespace

WavHeader::WavHeader(int32_t channels, int32_t rate, int32_t bits, int64_t frames)
    : channels_(channels), rate_(rate), bits_(bits), frames_(frames) {}

double WavHeader::lengthMs() const {
    return static_cast<double>(frames_) * 1000.0 / static_cast<double>(rate_);
}

std::optional<WavHeader> WavHeader::read(const std::string& path, std::string& error) {
    // Opened at the end so that tellg() gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open file";
        return std::nullopt;
    }
    const auto fileSize = static_cast<int64_t>(in.tellg());
    in.seekg(0);
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(&riff[8], "WAVE", 4) != 0) {
        error = "not a WAV file";
        return std::nullopt;
    }
    std::optional<Format> fmt;
    std::array<unsigned char, 8> chunk{};
    while (in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) {
        const uint32_t size = little(&chunk[4], 4);
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            fmt = parseFormat(in, size, error);
            if (!fmt) return std::nullopt;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!fmt) break;
            if (static_cast<int64_t>(in.tellg()) + size > fileSize) {
                error = "sample data cut short";
                return std::nullopt;
            }
            const int64_t frameBytes = int64_t{fmt->channels} * (fmt->bits / 8);
            // The division drops a partial last frame: 1003 bytes of 4-byte frames make 250
            // frames.
            WavHeader header(fmt->channels, static_cast<int32_t>(fmt->rate), fmt->bits,
                             size / frameBytes);
            // An extensible tag does not count as integer, whatever its samples are, so
            // MappedPcm::open() turns such a file down.
            header.integer_ = fmt->tag == kPcm;
            header.dataOffset_ = static_cast<int64_t>(in.tellg());
            return header;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    error = fmt ? "no sample data" : "no format chunk before the samples";
    return std::nullopt;
}

}  // namespace engine
