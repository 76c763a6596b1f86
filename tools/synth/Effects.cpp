/*
 * Renders each game sound as a mono vector, sample by sample, from sines, band-limited oscillators
 * and filtered noise under short envelopes. Sounds made of several parts render each part in its
 * own buffer and lay it in with mixAt, which tapers the part and cuts it at the end of the sound.
 * The noise, the random pitches and the bell voices share one Rng, so what a sound draws depends
 * on the calls before it. That Rng is held by reference and must outlive this object.
 */
#include "tools/synth/Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Biquad.h"
#include "tools/synth/BlepOscillator.h"
#include "tools/synth/Reverb.h"

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double seconds(size_t i) { return static_cast<double>(i) / kSampleRate; }
size_t frames(double secs) { return static_cast<size_t>(secs * kSampleRate); }

// The voice is taken by value, so the taper works on a copy and the caller's samples stay whole.
void mixAt(std::vector<double>& out, std::vector<double> voice, size_t at, double gain) {
    AudioBuffer::taper(voice, 0.01);
    for (size_t i = 0; i < voice.size() && at + i < out.size(); ++i) out[at + i] += voice[i] * gain;
}

}  // namespace

Effects::Effects(Rng& rng) : rng_(rng), voices_(rng) {}

std::vector<double> Effects::button() {
    std::vector<double> out(frames(0.08));
    Biquad tick = Biquad::bandpass(4000, 1.0);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // A blip falling from 1500 Hz towards 900, its phase summed because the pitch moves.
        phase += kTwoPi * (900 + 600 * std::exp(-t / 0.015)) / kSampleRate;
        const double env = std::min(1.0, t / 0.0005) * std::exp(-t / 0.018);
        const double tone = std::sin(phase) + 0.3 * std::sin(2.01 * phase);
        // The noise tick is left out of env, so it sounds from the first sample while the tone
        // takes half a millisecond to rise.
        out[i] = tone * env + tick.process(rng_.bipolar()) * std::exp(-t / 0.002) * 0.6;
    }
    return out;
}

// The power bends the random start times towards zero: a draw of 0.5 starts a ping at about 0.2 s,
// not 0.3.
std::vector<double> Effects::sparkles(size_t length) {
    std::vector<double> out(length, 0.0);
    for (int32_t s = 0; s < 24; ++s) {
        // Denser at the start, thinning out as the chime dies.
        const double start = 0.6 * std::pow(rng_.uniform(), 1.6);
        const double hz = rng_.range(3000, 7500);
        const double level = rng_.range(0.15, 0.35);
        std::vector<double> ping(frames(0.06));
        for (size_t i = 0; i < ping.size(); ++i) {
            const double t = seconds(i);
            ping[i] = std::sin(kTwoPi * hz * t) * std::min(1.0, t / 0.001) * std::exp(-t / 0.012);
        }
        mixAt(out, ping, frames(start), level);
    }
    return out;
}

std::vector<double> Effects::stars() {
    std::vector<double> out = sparkles(frames(1.4));
    // A quick rising E major arpeggio on bells.
    const std::array<int32_t, 4> notes = {88, 92, 95, 100};
    for (size_t n = 0; n < notes.size(); ++n)
        mixAt(out, voices_.bell(notes[n], 0.1, 1.0), frames(0.05 * static_cast<double>(n)), 0.8);
    const AudioBuffer room = Reverb(0.7, 0.2).process(out);
    // The room was rendered from the finished dry sound, so adding it here does not feed back. One
    // channel is enough for a mono effect.
    mixAt(out, room.channel(0), 0, 0.5);
    return out;
}

std::vector<double> Effects::explosion() {
    std::vector<double> out(frames(2.2));
    Biquad rumble = Biquad::lowpass(5000);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // The cutoff falls from 5000 Hz towards 200. New coefficients every 16 samples, about 0.4
        // ms, save most of the trigonometry, and the filter keeps its state, so the sweep stays
        // smooth.
        if (i % 16 == 0) rumble.setLowpass(200 + 4800 * std::exp(-t / 0.35));
        phase += kTwoPi * (32 + 38 * std::exp(-t / 0.25)) / kSampleRate;
        const double attack = std::min(1.0, t / 0.003);
        const double boom = std::sin(phase) * std::exp(-t / 0.5);
        const double body = rumble.process(rng_.bipolar()) * std::exp(-t / 0.6) * 1.4;
        out[i] = std::tanh((boom + body) * attack * 1.4);
    }
    // Added after the tanh, so the boom does not squash the small hits.
    debris(out);
    return out;
}

void Effects::debris(std::vector<double>& out) {
    // Bits landing after the blast, fewer and quieter as it dies.
    for (int32_t k = 0; k < 18; ++k) {
        const double start = 0.05 + 1.1 * std::pow(rng_.uniform(), 1.5);
        std::vector<double> bit(frames(0.03));
        // A new filter for each bit gives it a pitch of its own.
        Biquad band = Biquad::bandpass(rng_.range(1500, 4000), 1.5);
        for (size_t i = 0; i < bit.size(); ++i) {
            const double t = seconds(i);
            bit[i] =
                band.process(rng_.bipolar()) * std::min(1.0, t / 0.0007) * std::exp(-t / 0.006);
        }
        // Later bits are quieter: one at 0.6 s gets 0.18, against about 0.46 for the earliest.
        mixAt(out, bit, frames(start), 0.5 * std::exp(-start / 0.6));
    }
}

std::vector<double> Effects::saw() {
    std::vector<double> out(frames(1.6));
    // Four oscillators, because each call moves its own object's phase; sharing one would upset
    // the pitches.
    BlepOscillator motor(0);
    BlepOscillator whine(0.25);
    BlepOscillator wobble(0);
    BlepOscillator teeth(0);
    Biquad hum = Biquad::lowpass(800);
    Biquad edge = Biquad::lowpass(5000);
    Biquad bite = Biquad::bandpass(4200, 1.2);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // The blade slows a little as it bites, and wavers under the load.
        const double speed = (0.82 + 0.18 * std::exp(-t / 0.5)) * (1 + 0.02 * wobble.sine(7));
        // Motor, whine and teeth all scale with speed, so they sag together: the motor goes from
        // 110 Hz to about 90.
        const double teethHit = 0.5 + 0.5 * teeth.sine(95 * speed);
        const double v = 0.4 * hum.process(motor.saw(110 * speed)) +
                         0.5 * edge.process(whine.square(1400 * speed)) +
                         0.6 * bite.process(rng_.bipolar()) * teethHit;
        // The 1.6 must match the buffer length above, so that the last 0.4 s fade to zero right at
        // the end; at 1.4 s the factor is 0.5.
        const double env = std::min(1.0, t / 0.03) * std::min(1.0, (1.6 - t) / 0.4);
        out[i] = std::tanh(v * 1.5) * env;
    }
    return out;
}

std::vector<double> Effects::collect() {
    std::vector<double> out(frames(0.55), 0.0);
    const std::array<int32_t, 2> notes = {83, 88};
    for (size_t n = 0; n < notes.size(); ++n) {
        const double hz = Voices::frequency(notes[n]);
        std::vector<double> ding(frames(0.45));
        for (size_t i = 0; i < ding.size(); ++i) {
            const double t = seconds(i);
            // The third harmonic dies much sooner than the rest, so the strike is bright and the
            // ring mellow.
            const double tone = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2 * hz * t) +
                                0.1 * std::sin(kTwoPi * 3 * hz * t) * std::exp(-t / 0.05);
            ding[i] = tone * std::min(1.0, t / 0.001) * std::exp(-t / 0.14);
        }
        // The second note enters at 70 ms, louder, over the first one's tail; it ends at 0.52 s,
        // inside the 0.55 s buffer.
        mixAt(out, ding, frames(0.07 * static_cast<double>(n)), n == 0 ? 0.7 : 1.0);
    }
    return out;
}

std::vector<double> Effects::laser() {
    std::vector<double> out(frames(0.35));
    BlepOscillator a(0);
    BlepOscillator b(0.3);
    Biquad soft = Biquad::lowpass(6000);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // Drops from 2400 Hz to about 1000 in 60 ms and settles towards 200. The oscillators keep
        // their phase, so the sweep has no clicks.
        const double hz = 200 + 2200 * std::exp(-t / 0.06);
        const double env = std::min(1.0, t / 0.001) * std::exp(-t / 0.12);
        // The saw runs at one and a half times the square's pitch, a fifth above it, all the way
        // down.
        out[i] = soft.process(0.6 * a.square(hz) + 0.4 * b.saw(hz * 1.5)) * env;
    }
    return out;
}

void Effects::chainClick(std::vector<double>& out, size_t at, double level) {
    std::vector<double> click(frames(0.06));
    Biquad link = Biquad::bandpass(rng_.range(2500, 5000), 2.0);
    const double ringA = rng_.range(1800, 4200);
    // The second ring lies 1.3 to 1.7 times above the first, short of an octave, which sounds like
    // metal rather than a note.
    const double ringB = ringA * rng_.range(1.3, 1.7);
    for (size_t i = 0; i < click.size(); ++i) {
        const double t = seconds(i);
        const double snap = link.process(rng_.bipolar()) * std::exp(-t / 0.004) * 2.0;
        const double ring = (std::sin(kTwoPi * ringA * t) + 0.6 * std::sin(kTwoPi * ringB * t)) *
                            std::exp(-t / 0.015) * 0.4;
        click[i] = (snap + ring) * std::min(1.0, t / 0.0005);
    }
    mixAt(out, click, at, level);
}

std::vector<double> Effects::chain() {
    std::vector<double> out(frames(0.8), 0.0);
    // A low clunk as the gear takes up, then the links running over the teeth.
    std::vector<double> clunk(frames(0.15));
    for (size_t i = 0; i < clunk.size(); ++i) {
        const double t = seconds(i);
        clunk[i] = std::sin(kTwoPi * 180 * t) * std::min(1.0, t / 0.001) * std::exp(-t / 0.03);
    }
    mixAt(out, clunk, 0, 0.6);
    double t = 0.005;
    for (int32_t k = 0; k < 14; ++k) {
        // Every second link is weaker and all fade along the run: 1.0, 0.57, 0.9, down to 0.21 for
        // the last.
        const double level = (k % 2 == 0 ? 1.0 : 0.6) * (1.0 - 0.05 * k);
        chainClick(out, frames(t), level);
        // The random part keeps the links from ticking like a clock. Without it the last click
        // starts at 0.59 s, which leaves room for its 0.06 s and some drift.
        t += 0.045 + rng_.bipolar() * 0.008;
    }
    return out;
}

}  // namespace synth
