#pragma once

#include <string>

#include "tools/synth/AudioBuffer.h"

namespace synth {

// Writes 16-bit PCM WAV at 44100 Hz, little-endian whatever the host.
class WavWriter {
public:
    static bool write(const std::string& path, const AudioBuffer& audio);
};

}  // namespace synth
