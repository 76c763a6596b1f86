/*
 * Holds equally long channels of samples and edits them in place: mixing voices in, scaling,
 * fading and folding a tail back. frames_ mirrors the length of the channels, so whatever changes
 * one must change the other.
 */
#include "tools/synth/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

AudioBuffer::AudioBuffer(size_t frames, int32_t channels)
    : frames_(frames), data_(static_cast<size_t>(channels), std::vector<double>(frames, 0.0)) {}

AudioBuffer AudioBuffer::mono(std::vector<double> samples) {
    AudioBuffer b(0, 1);
    b.frames_ = samples.size();
    b.data_[0] = std::move(samples);
    return b;
}

void AudioBuffer::taper(std::vector<double>& voice, double seconds) {
    // With four samples to taper, the last four are scaled by 0.75, 0.5, 0.25 and 0.
    const size_t n = std::min(voice.size(), static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < n; ++i)
        voice[voice.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

void AudioBuffer::add(const std::vector<double>& voice, size_t at, double gain, double pan) {
    // Pan maps to 0..90 degrees; the root of two makes centre pan give each side the plain gain,
    // while hard left gives 1.41 times the gain and 0.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    const double gains[2] = {channels() == 1 ? gain : gain * std::cos(angle) * std::numbers::sqrt2,
                             gain * std::sin(angle) * std::numbers::sqrt2};
    for (int32_t c = 0; c < channels(); ++c) {
        std::vector<double>& out = channel(c);
        const size_t n = at < frames_ ? std::min(voice.size(), frames_ - at) : 0;
        for (size_t i = 0; i < n; ++i) out[at + i] += voice[i] * gains[c];
    }
}

void AudioBuffer::normalise(double peak) {
    double top = 0;
    for (const auto& ch : data_)
        for (double v : ch) top = std::max(top, std::abs(v));
    // Silence has no peak to divide by and stays as it is; otherwise one factor serves all
    // channels, keeping the stereo balance.
    if (top <= 0) return;
    for (auto& ch : data_)
        for (double& v : ch) v *= peak / top;
}

void AudioBuffer::fade(double inSeconds, double outSeconds) {
    const auto ramp = [this](double seconds) {
        return std::min(frames_, static_cast<size_t>(seconds * kSampleRate));
    };
    const size_t in = ramp(inSeconds);
    const size_t out = ramp(outSeconds);
    for (auto& ch : data_) {
        for (size_t i = 0; i < in; ++i) ch[i] *= static_cast<double>(i) / static_cast<double>(in);
        for (size_t i = 0; i < out; ++i)
            ch[frames_ - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
    }
}

void AudioBuffer::wrap(size_t frames) {
    if (frames == 0 || frames >= frames_) return;
    for (auto& ch : data_) {
        // The modulo handles tails longer than the loop: cutting 10 frames to 4 adds frames 4 to 9
        // onto 0, 1, 2, 3, 0, 1.
        for (size_t i = frames; i < frames_; ++i) ch[(i - frames) % frames] += ch[i];
        ch.resize(frames);
    }
    frames_ = frames;
}

}  // namespace synth
