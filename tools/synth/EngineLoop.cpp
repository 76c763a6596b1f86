#include "tools/synth/EngineLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Biquad.h"

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCycleHz = kSampleRate / static_cast<double>(EngineLoop::kCycleFrames);

double seconds(size_t i) { return static_cast<double>(i) / kSampleRate; }

}  // namespace

EngineLoop::EngineLoop(Rng& rng) : rng_(rng) {}

std::vector<double> EngineLoop::render(const EngineSound& sound) {
    const std::vector<double> one = cycle(sound);
    const size_t total = kCycleFrames * static_cast<size_t>(sound.cycles);
    std::vector<double> out(total);
    for (size_t i = 0; i < total; ++i) {
        // One slow swell per loop: periodic over the loop, so the end meets the start.
        const double swell = 1.0 + sound.swell * std::sin(kTwoPi * seconds(i) / seconds(total));
        out[i] = one[i % kCycleFrames] * swell;
    }
    return out;
}

std::vector<double> EngineLoop::cycle(const EngineSound& sound) {
    std::vector<double> c(kCycleFrames, 0.0);
    const double spacing = static_cast<double>(kCycleFrames) / sound.firings;
    for (int32_t f = 0; f < sound.firings; ++f) {
        const double jitter = rng_.bipolar() * 0.04 * spacing;
        const auto at = static_cast<size_t>(std::lround(f * spacing + spacing / 2 + jitter));
        addFiring(c, sound, at % kCycleFrames, 1.0 + sound.unevenness * rng_.bipolar());
    }
    addHarmonic(c, kCycleHz * sound.firings, sound.subLevel);
    addHarmonic(c, kCycleHz * std::round(sound.whineHz / kCycleHz), sound.whineLevel);
    settleFilter(c, sound.cutoff);
    centreAndScale(c);
    for (double& v : c) v = std::tanh(v * sound.drive);
    centreAndScale(c);
    return c;
}

void EngineLoop::addFiring(std::vector<double>& c, const EngineSound& sound, size_t at,
                           double level) {
    const auto ring = static_cast<size_t>(sound.ringMs / 1000.0 * kSampleRate * 5);
    std::vector<double> burst(ring, 0.0);
    Biquad breath = Biquad::lowpass(sound.noiseCutoff);
    Biquad clatter = Biquad::bandpass(3200, 1.5);
    for (size_t i = 0; i < ring; ++i) {
        const double t = seconds(i);
        // Every part of a firing starts from silence: a sine at zero phase, noise faded in.
        const double onset = std::min(1.0, t / 0.0015);
        double v = 0;
        for (size_t r = 0; r < sound.resonances.size(); ++r)
            v += std::sin(kTwoPi * sound.resonances[r] * t) / static_cast<double>(r + 1);
        v *= std::exp(-t / (sound.ringMs / 1000.0));
        v += breath.process(rng_.bipolar()) * sound.noiseLevel * onset * std::exp(-t / 0.012);
        v += clatter.process(rng_.bipolar()) * sound.knockLevel * onset * std::exp(-t / 0.0025);
        burst[i] = v * level;
    }
    addWrapped(c, burst, at);
}

void EngineLoop::addWrapped(std::vector<double>& c, const std::vector<double>& burst, size_t at) {
    for (size_t i = 0; i < burst.size(); ++i) c[(at + i) % c.size()] += burst[i];
}

void EngineLoop::addHarmonic(std::vector<double>& c, double hz, double level) {
    // Whole multiples of the cycle rate only, so the tone completes in every cycle.
    for (size_t i = 0; i < c.size(); ++i) c[i] += level * std::sin(kTwoPi * hz * seconds(i));
}

void EngineLoop::centreAndScale(std::vector<double>& c) {
    // Ringing pulses all lean the same way; take the offset out so the speaker does not.
    const double mean = std::accumulate(c.begin(), c.end(), 0.0) / static_cast<double>(c.size());
    double peak = 0;
    for (double& v : c) {
        v -= mean;
        peak = std::max(peak, std::abs(v));
    }
    if (peak > 0)
        for (double& v : c) v /= peak;
}

void EngineLoop::settleFilter(std::vector<double>& c, double cutoff) {
    // Running the filter round the cycle several times leaves it in its steady state, so its
    // output wraps around as smoothly as its input.
    Biquad f = Biquad::lowpass(cutoff);
    for (int32_t lap = 0; lap < 6; ++lap)
        for (double v : c) f.process(v);
    for (double& v : c) v = f.process(v);
}

}  // namespace synth
