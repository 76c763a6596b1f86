/*
 * Builds a whole WAV file in memory, a 44-byte header followed by interleaved samples, then writes
 * it to disk in one call.
 */
#include "tools/synth/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace synth {

namespace {

// Shifting takes the lowest byte first, so 0x1234 in two bytes gives 34 then 12.
void put(std::vector<char>& out, uint32_t value, int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Copies exactly four characters without the terminator, so a tag must have at least four.
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WavWriter::write(const std::string& path, const AudioBuffer& audio) {
    const auto channels = static_cast<uint32_t>(audio.channels());
    const auto rate = static_cast<uint32_t>(kSampleRate);
    const auto dataBytes = static_cast<uint32_t>(audio.frames() * channels * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // This size leaves out the first eight bytes, the tag and the field itself: 44 - 8 = 36.
    put(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, channels, 2);
    put(out, rate, 4);
    put(out, rate * channels * 2, 4);
    put(out, channels * 2, 2);
    put(out, 16, 2);
    putTag(out, "data");
    put(out, dataBytes, 4);
    for (size_t i = 0; i < audio.frames(); ++i) {
        for (int32_t c = 0; c < audio.channels(); ++c) {
            const double v = std::clamp(audio.channel(c)[i], -1.0, 1.0);
            // The clamp keeps the product within plus or minus 32767, so the narrowing cast cannot
            // wrap.
            const auto s = static_cast<int16_t>(std::lround(v * 32767.0));
            put(out, static_cast<uint16_t>(s), 2);
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A failed open also leaves the stream in a failed state, which makes the result false.
    return static_cast<bool>(file);
}

}  // namespace synth
