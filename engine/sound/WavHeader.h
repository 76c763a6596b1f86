#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// The format and length of a WAV file, read without decoding it: all the recorder needs to
// know when a sound would end.
class WavHeader {
public:
    // Nothing, with the reason in error, if the file is missing or not a PCM or float WAV.
    static std::optional<WavHeader> read(const std::string& path, std::string& error);

    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    int32_t bitsPerSample() const { return bits_; }
    int64_t frames() const { return frames_; }
    double lengthMs() const;
    // Integer samples (not float), and where in the file they start.
    bool integerPcm() const { return integer_; }
    int64_t dataOffset() const { return dataOffset_; }

private:
    WavHeader(int32_t channels, int32_t rate, int32_t bits, int64_t frames);
    bool integer_ = false;
    int64_t dataOffset_ = 0;

    int32_t channels_;
    int32_t rate_;
    int32_t bits_;
    int64_t frames_;
};

}  // namespace engine
