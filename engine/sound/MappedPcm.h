#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The samples of a WAV file already in the audio device's format, mapped from the file rather
// than decoded into memory: a long track (the music) is read from the page cache as it plays,
// and the parts not playing can be let go of (they are read again when needed).
class MappedPcm {
public:
    // Null when the file cannot be mapped or its samples are not 16-bit integers at this rate
    // and channel count.
    static std::unique_ptr<MappedPcm> open(const std::string& path, int32_t rate, int32_t channels);
    ~MappedPcm();
    MappedPcm(const MappedPcm&) = delete;
    MappedPcm& operator=(const MappedPcm&) = delete;

    const uint8_t* samples() const { return samples_; }
    size_t bytes() const { return bytes_; }
    // Lets the pages wholly outside [keepFrom, keepTo) of the samples go from memory.
    void release(size_t keepFrom, size_t keepTo) const;

private:
    MappedPcm(void* map, size_t mapBytes, const uint8_t* samples, size_t bytes);

    void* map_;
    size_t mapBytes_;
    const uint8_t* samples_;
    size_t bytes_;
};

}  // namespace engine
