/*
 * Renders each hit by filling a buffer with noise and then shaping it in place with filters and
 * exponential decays; the kick and snare add sine tones. The noise length is therefore the length
 * of the hit. Each hit builds its own filters, so nothing rings over from the one before, and ends
 * in closeTail, since the decays have not quite reached zero there. The Rng is held by reference
 * and must outlive this object.
 */
#include "tools/synth/Drums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Biquad.h"

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double seconds(size_t i) { return static_cast<double>(i) / kSampleRate; }

void closeTail(std::vector<double>& v) { AudioBuffer::taper(v, 0.006); }

}  // namespace

Drums::Drums(Rng& rng) : rng_(rng) {}

std::vector<double> Drums::noise(double secs) {
    std::vector<double> v(static_cast<size_t>(secs * kSampleRate));
    for (double& s : v) s = rng_.bipolar();
    return v;
}

std::vector<double> Drums::kick(double velocity) {
    std::vector<double> out = noise(0.45);
    Biquad click = Biquad::lowpass(3000);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // The pitch falls from 158 Hz towards 48, so the phase is summed step by step; sin(2 pi f
        // t) with a moving f would give the wrong pitch.
        phase += kTwoPi * (48 + 110 * std::exp(-t / 0.035)) / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t / 0.22);
        // out[i] still holds the noise here; the result overwrites it below.
        const double snap = click.process(out[i]) * std::exp(-t / 0.003) * 0.3;
        // Velocity comes after the tanh, so a softer hit has the same tone, only quieter.
        out[i] = std::tanh((body + snap) * 1.4) * velocity;
    }
    closeTail(out);
    return out;
}

std::vector<double> Drums::snare(double velocity) {
    std::vector<double> out = noise(0.35);
    Biquad band = Biquad::bandpass(3500, 0.7);
    Biquad low = Biquad::highpass(800);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        const double tone = 0.5 * std::sin(kTwoPi * 185 * t) * std::exp(-t / 0.05) +
                            0.25 * std::sin(kTwoPi * 330 * t) * std::exp(-t / 0.03);
        // The highpass clears what the wide band lets through low down, leaving that range to the
        // two tones.
        const double rattle = low.process(band.process(out[i])) * std::exp(-t / 0.11) * 1.2;
        out[i] = std::tanh((tone + rattle) * 1.2) * velocity;
    }
    closeTail(out);
    return out;
}

std::vector<double> Drums::hat(double velocity, bool open) {
    std::vector<double> out = noise(open ? 0.6 : 0.12);
    Biquad high = Biquad::highpass(7500);
    Biquad top = Biquad::lowpass(14000);
    const double decay = open ? 0.18 : 0.03;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = top.process(high.process(out[i])) * std::exp(-seconds(i) / decay) * velocity;
    closeTail(out);
    return out;
}

std::vector<double> Drums::crash(double velocity) {
    std::vector<double> out = noise(2.5);
    Biquad high = Biquad::highpass(3500);
    Biquad top = Biquad::lowpass(13000);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // Four milliseconds of rise take the click off the start.
        const double swell = std::min(1.0, t / 0.004);
        out[i] = top.process(high.process(out[i])) * swell * std::exp(-t / 0.9) * velocity;
    }
    closeTail(out);
    return out;
}

std::vector<double> Drums::clap(double velocity) {
    std::vector<double> out = noise(0.3);
    Biquad band = Biquad::bandpass(1200, 1.2);
    // Several hands a few milliseconds apart, then the room.
    const std::array<double, 3> hands = {0.0, 0.011, 0.022};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // The room starts with the last hand. Without the gate its exponential would be above 1
        // before 22 ms; at 22 ms the room's 0.7 joins that hand's 1.
        double env = 0.7 * std::exp(-(t - hands[2]) / 0.06) * (t >= hands[2] ? 1 : 0);
        for (double h : hands)
            if (t >= h) env += std::exp(-(t - h) / 0.004);
        out[i] = band.process(out[i]) * env * velocity;
    }
    closeTail(out);
    return out;
}

std::vector<double> Drums::shaker(double velocity) {
    std::vector<double> out = noise(0.09);
    Biquad band = Biquad::bandpass(8000, 1.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // The slow rise, a third of the decay time, makes a soft swish instead of a tick.
        const double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.025);
        out[i] = band.process(out[i]) * env * velocity;
    }
    closeTail(out);
    return out;
}

}  // namespace synth
