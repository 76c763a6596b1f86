#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr double kSampleRate = 44100.0;

// One or two channels of samples in -1..1, the unit every sound is built in.
class AudioBuffer {
public:
    AudioBuffer(size_t frames, int32_t channels);
    static AudioBuffer mono(std::vector<double> samples);
    // Fades a voice's last moments to zero, so it never stops on a step.
    static void taper(std::vector<double>& voice, double seconds);

    size_t frames() const { return frames_; }
    int32_t channels() const { return static_cast<int32_t>(data_.size()); }
    std::vector<double>& channel(int32_t c) { return data_[static_cast<size_t>(c)]; }
    const std::vector<double>& channel(int32_t c) const { return data_[static_cast<size_t>(c)]; }

    // Mixes a mono voice in at a frame, equal-power panned (-1 left .. +1 right).
    void add(const std::vector<double>& voice, size_t at, double gain, double pan = 0);
    void normalise(double peak);
    void fade(double inSeconds, double outSeconds);
    // Cuts the buffer to `frames` and mixes what lay past them back in from the start.
    void wrap(size_t frames);

private:
    size_t frames_;
    std::vector<std::vector<double>> data_;
};

}  // namespace synth
