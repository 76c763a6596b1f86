/*
 * Renders one note per call into a mono buffer of doubles, for seven pitched voices. Each voice
 * sizes its buffer from its envelope's length, turns the MIDI number into a frequency, then fills
 * the buffer from oscillators, FM or summed partials, shaped by the envelope and velocity. The
 * three voices built on sawtooth oscillators take random starting phases from the shared rng_, so
 * the order of notes, and of draws within a note, affects the samples; the other four draw nothing
 * from it.
 */
#include "tools/synth/Voices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Biquad.h"
#include "tools/synth/BlepOscillator.h"
#include "tools/synth/DampedSine.h"
#include "tools/synth/Envelope.h"

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Filters that sweep recompute their coefficients this often, not every sample.
constexpr size_t kSweepStep = 16;

double seconds(size_t i) { return static_cast<double>(i) / kSampleRate; }

}  // namespace

Voices::Voices(Rng& rng) : rng_(rng) {}

// Equal temperament around note 69 at 440 Hz: 57 gives 440 * 2^-1 = 220. The 12.0 keeps the
// division fractional; with an integer 12, every note within an octave would collapse to one
// pitch.
double Voices::frequency(int32_t midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The cast drops the fraction and the added one makes up for it, so a length of zero still gives
// one sample.
size_t Voices::frames(double secs) { return static_cast<size_t>(secs * kSampleRate) + 1; }

std::vector<double> Voices::powerChord(int32_t root, double secs, double velocity, bool muted) {
    const Envelope env =
        muted ? Envelope(0.002, 0.07, 0.0, 0.02) : Envelope(0.003, 1.5, 0.45, 0.08);
    std::vector<double> out(frames(env.length(secs)));
    std::array<BlepOscillator, 6> osc;
    std::array<double, 6> freq{};
    const std::array<int32_t, 3> intervals = {0, 7, 12};
    for (size_t v = 0; v < osc.size(); ++v) {
        // Oscillators run in pairs, v / 2 picking the interval: 0 and 1 play the root, 2 and 3 the
        // fifth, 4 and 5 the octave. The even one is tuned 3 to 7 cents sharp and the odd one as
        // much flat, so each pair beats slowly.
        const double cents = rng_.range(3.0, 7.0) * (v % 2 == 0 ? 1.0 : -1.0);
        freq[v] = frequency(root + intervals[v / 2]) * std::pow(2.0, cents / 1200.0);
        osc[v] = BlepOscillator(rng_.uniform());
    }
    Biquad pre = Biquad::lowpass(muted ? 1000 : 2200);
    Biquad post = Biquad::lowpass(muted ? 1600 : 3400, 0.8);
    Biquad low = Biquad::highpass(110);
    for (size_t i = 0; i < out.size(); ++i) {
        double sum = 0;
        for (size_t v = 0; v < osc.size(); ++v) sum += osc[v].saw(freq[v]);
        // The envelope acts before the tanh, so distortion eases as the note decays. Velocity
        // comes after it, in the next line, and so changes loudness without changing the amount of
        // drive.
        const double driven = std::tanh(pre.process(sum / 6.0 * env.at(seconds(i), secs)) * 5.0);
        out[i] = low.process(post.process(driven)) * velocity;
    }
    return out;
}

std::vector<double> Voices::bass(int32_t midi, double secs, double velocity) {
    const Envelope env(0.004, 0.3, 0.6, 0.04);
    std::vector<double> out(frames(env.length(secs)));
    const double f = frequency(midi);
    BlepOscillator saw(rng_.uniform());
    BlepOscillator sub(0);
    Biquad filter = Biquad::lowpass(1800, 1.1);
    for (size_t i = 0; i < out.size(); ++i) {
        // The cutoff falls from 1780 Hz at the start to about 895 Hz after 0.1 s, and settles
        // towards 380. Index 0 passes the test, so the sweep replaces the constructor's 1800
        // before any sample is filtered.
        if (i % kSweepStep == 0) filter.setLowpass(380 + 1400 * std::exp(-seconds(i) / 0.1), 1.1);
        // The sine at the note's own pitch bypasses the filter, keeping the fundamental steady
        // while the saw darkens.
        const double tone = filter.process(saw.saw(f)) + 0.6 * sub.sine(f);
        out[i] = std::tanh(tone * 1.3) * env.at(seconds(i), secs) * velocity;
    }
    return out;
}

std::vector<double> Voices::lead(int32_t midi, double secs, double velocity) {
    const Envelope env(0.008, 0.6, 0.75, 0.12);
    std::vector<double> out(frames(env.length(secs)));
    const double f = frequency(midi);
    BlepOscillator a(rng_.uniform());
    BlepOscillator b(rng_.uniform());
    BlepOscillator wobble(0);
    Biquad filter = Biquad::lowpass(4000, 0.9);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // Vibrato comes in only once the note has spoken, as a player would do it.
        const double depth = std::clamp((t - 0.18) / 0.3, 0.0, 1.0) * 0.15;
        // Depth is in semitones, hence the division by 12. It reaches 0.15 at 0.48 s, where a 440
        // Hz note swings up to about 443.8. The wobble is stepped even while depth is zero.
        const double fm = f * std::pow(2.0, depth * wobble.sine(5.5) / 12.0);
        if (i % kSweepStep == 0) filter.setLowpass(2400 + 2000 * std::exp(-t / 0.08), 0.9);
        // The factor 1.003 puts the square about 5 cents above the saw, so the two drift in and
        // out of phase.
        const double tone = filter.process(0.6 * a.saw(fm) + 0.4 * b.square(fm * 1.003));
        out[i] = std::tanh(tone * 1.5) * env.at(t, secs) * velocity;
    }
    return out;
}

std::vector<double> Voices::electricPiano(int32_t midi, double secs, double velocity) {
    const Envelope env(0.003, 1.2, 0.0, 0.15);
    std::vector<double> out(frames(env.length(secs)));
    const double f = frequency(midi);
    // Two-operator FM whose brightness fades as the note rings, plus a short metallic tine.
    DampedSine modulator(f, 0);
    // The tine is silenced once 15 * f reaches 16000, below half the sample rate, to avoid
    // aliasing: note 84 keeps it at about 15.7 kHz, note 85 loses it.
    DampedSine tine(15 * f, 0.02, f * 15 < 16000 ? 0.05 : 0.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // Velocity sets brightness as well as loudness: at 1.0 the index starts at 1.7 and is near
        // 0.69 after 0.25 s, while a softer note starts lower.
        const double index = 0.1 + 1.6 * velocity * std::exp(-t / 0.25);
        const double v = std::sin(kTwoPi * f * t + index * modulator.next()) + tine.next();
        out[i] = v * env.at(t, secs) * velocity;
    }
    return out;
}

std::vector<double> Voices::pluck(int32_t midi, double secs, double velocity) {
    const Envelope env(0.002, 10.0, 1.0, 0.08);
    std::vector<double> out(frames(env.length(secs)));
    const double f = frequency(midi);
    // High notes get fewer partials: at 2000 Hz the loop stops after k = 7, since the eighth would
    // sit exactly on 16000.
    for (int32_t k = 1; k <= 10 && k * f < 16000; ++k) {
        // Higher harmonics die first, as on a plucked string.
        DampedSine partial(k * f, 1.0 / (3.0 + 2.2 * k), 1.0 / std::pow(k, 1.3));
        for (double& v : out) v += partial.next();
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] *= env.at(seconds(i), secs) * velocity * 0.6;
    return out;
}

std::vector<double> Voices::bell(int32_t midi, double secs, double velocity) {
    const Envelope env(0.001, 10.0, 1.0, 0.3);
    // The bell rings one second past the asked length. The envelope call below adds the same
    // second; the two must agree or the release would not line up with the buffer's end.
    std::vector<double> out(frames(env.length(secs + 1.0)));
    const double f = frequency(midi);
    // The partials of a struck metal bar, each dying faster the higher it is.
    const std::array<double, 4> ratio = {1.0, 2.76, 5.40, 8.93};
    const std::array<double, 4> amp = {1.0, 0.45, 0.2, 0.08};
    const std::array<double, 4> decay = {1.4, 0.5, 0.2, 0.08};
    for (size_t p = 0; p < ratio.size(); ++p) {
        // Partials too high to render cleanly are left out: at 2000 Hz the last would be 17860 Hz,
        // so three remain.
        if (f * ratio[p] > 16000) continue;
        DampedSine partial(ratio[p] * f, decay[p], amp[p]);
        for (double& v : out) v += partial.next();
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] *= env.at(seconds(i), secs + 1.0) * velocity * 0.6;
    return out;
}

std::vector<double> Voices::roundBass(int32_t midi, double secs, double velocity) {
    const Envelope env(0.006, 0.5, 0.7, 0.06);
    std::vector<double> out(frames(env.length(secs)));
    const double f = frequency(midi);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = seconds(i);
        // Phase comes straight from t, which works because the pitch is fixed; a gliding f would
        // need an accumulated phase.
        const double v = std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2 * f * t) +
                         0.08 * std::sin(kTwoPi * 3 * f * t) * std::exp(-t / 0.1);
        out[i] = v * env.at(t, secs) * velocity;
    }
    return out;
}

}  // namespace synth
