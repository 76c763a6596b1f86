/*
 * Assembles a twenty-bar rock piece: for each bar the drums, guitar and bass are rendered and
 * placed on the arranger, then the lead line is laid over them and the whole is mixed down. The
 * bar number drives everything, since section() picks the playing pattern and chord() the roots.
 * Voices, drums, timing offsets and take levels draw on one generator, so a change in the number
 * or order of calls alters the sounds that come after it.
 */
#include "tools/synth/RockTrack.h"

#include <array>

namespace synth {

namespace {

constexpr int32_t kBars = 20;
constexpr double kBeatsPerBar = 4;

// Guitar and bass roots of the chords used: Em, C, G, D, B.
constexpr int32_t kE = 0, kC = 1, kG = 2, kD = 3, kB = 4;
constexpr std::array<int32_t, 5> kGuitarRoot = {52, 48, 55, 50, 47};
constexpr std::array<int32_t, 5> kBassRoot = {40, 36, 43, 38, 35};
// One chord per bar. If kBars grows without new entries here, the missing ones become 0, which is
// kE.
constexpr std::array<int32_t, kBars> kProgression = {kE, kE, kE, kC, kG, kD, kE, kC, kG, kD,
                                                     kC, kD, kE, kE, kC, kD, kG, kB, kE, kE};

// The lead line, bar by bar from bar 6 (beat in bar, length in beats, note).
const std::vector<std::vector<Note>>& leadBars() {
    // Thirteen bars, for bars 6 to 18. The eighth rests for two beats before its run, and the
    // final bar of the piece has no lead.
    static const std::vector<std::vector<Note>> bars = {
        {{0, 1, 71}, {1, 0.5, 67}, {1.5, 0.5, 69}, {2, 1.5, 71}, {3.5, 0.5, 74}},
        {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 67}},
        {{0, 1, 74}, {1, 0.5, 71}, {1.5, 0.5, 74}, {2, 1.5, 79}, {3.5, 0.5, 78}},
        {{0, 1, 78}, {1, 1, 76}, {2, 1, 74}, {3, 1, 69}},
        {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 1, 79}, {3, 0.5, 81}, {3.5, 0.5, 79}},
        {{0, 1.5, 78}, {1.5, 0.5, 74}, {2, 1.5, 81}, {3.5, 0.5, 78}},
        {{0, 1, 79}, {1, 1, 76}, {2, 2, 71}},
        {{2, 0.5, 76}, {2.5, 0.5, 78}, {3, 0.5, 79}, {3.5, 0.5, 81}},
        {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 1, 79}, {3, 1, 84}},
        {{0, 1.5, 81}, {1.5, 0.5, 78}, {2, 1, 74}, {3, 1, 78}},
        {{0, 2, 79}, {2, 0.5, 74}, {2.5, 0.5, 71}, {3, 1, 74}},
        {{0, 1, 75}, {1, 1, 78}, {2, 1.5, 83}, {3.5, 0.5, 81}},
        {{0, 3, 79}},
    };
    return bars;
}
constexpr int32_t kLeadFirstBar = 6;

}  // namespace

RockTrack::RockTrack(uint64_t seed)
    : rng_(seed), voices_(rng_), drums_(rng_), arranger_(144, kBars * kBeatsPerBar, 1.6) {}

// Intro is bars 0 and 1, verse 2 to 9, chorus 10 to 17, outro 18 and 19. The crash and fill bars
// in drums() are written out as numbers and must move with these limits.
RockTrack::Section RockTrack::section(int32_t bar) {
    if (bar < 2) return Section::kIntro;
    if (bar < 10) return Section::kVerse;
    if (bar < 18) return Section::kChorus;
    return Section::kOutro;
}

// The bar must lie in 0 to kBars - 1, as the lookup is unchecked. Bar 17 is kB, giving guitar root
// 47 and bass root 35.
RockTrack::Chord RockTrack::chord(int32_t bar) {
    const auto c = static_cast<size_t>(kProgression[static_cast<size_t>(bar)]);
    return {kGuitarRoot[c], kBassRoot[c]};
}

double RockTrack::humanise(double beat) {
    // Up to 4 ms either way, turned into beats: at 144 beats a minute that is about 0.01 of a
    // beat.
    return beat + rng_.bipolar() * 0.004 / arranger_.secondsPerBeat();
}

AudioBuffer RockTrack::render() {
    for (int32_t bar = 0; bar < kBars; ++bar) {
        drums(bar);
        guitar(bar);
        bass(bar);
    }
    melody();
    return arranger_.mixdown(0.708, 0.75, 0.3);
}

void RockTrack::drums(int32_t bar) {
    const double at = bar * kBeatsPerBar;
    const Section s = section(bar);
    // The ending is one kick and one crash exactly on the beat, with no hats or snare after them.
    if (bar == kBars - 1) {
        arranger_.place(drums_.kick(1.0), at, 0.9, 0);
        arranger_.place(drums_.crash(1.0), at, 0.25, -0.3, 0.3);
        return;
    }
    // Crashes mark the start of the verse, chorus and outro, and also the chorus's halfway point
    // at bar 14.
    if (bar == 2 || bar == 10 || bar == 14 || bar == 18)
        arranger_.place(drums_.crash(1.0), at, 0.22, -0.3, 0.3);
    for (int32_t e = 0; e < 8; ++e) {
        // In the chorus the last eighth is an open hat, leading into the next bar.
        const bool open = s == Section::kChorus && e == 7;
        const double accent = e % 2 == 0 ? 1.0 : 0.65;
        arranger_.place(drums_.hat(accent, open), humanise(at + e * 0.5), 0.16, 0.3);
    }
    const std::vector<double> kicks = s == Section::kIntro && bar == 0
                                          ? std::vector<double>{0, 1, 2, 3}
                                          : std::vector<double>{0, 2, 2.5};
    for (double k : kicks) arranger_.place(drums_.kick(1.0), humanise(at + k), 0.9, 0);
    // Bar 0 is a count-in of four kicks under the hats; the snare, guitar and bass wait for bar 1.
    if (bar == 0) return;
    // The last bar before each new section swaps the snare on beat 3 for a fill.
    const bool fills = bar == 1 || bar == 9 || bar == 17;
    arranger_.place(drums_.snare(1.0), humanise(at + 1), 0.6, 0.05, 0.25);
    if (fills)
        fill(at + 3);
    else
        arranger_.place(drums_.snare(1.0), humanise(at + 3), 0.6, 0.05, 0.25);
}

void RockTrack::fill(double start) {
    for (int32_t i = 0; i < 4; ++i) {
        // Four sixteenths fill that last beat, rising from velocity 0.7 to 1.0 while moving from
        // pan -0.15 to 0.15.
        const double velocity = 0.7 + 0.1 * i;
        arranger_.place(drums_.snare(velocity), humanise(start + i * 0.25), 0.6, -0.15 + 0.1 * i,
                        0.25);
    }
}

void RockTrack::guitarHit(int32_t root, double beat, double beats, double velocity, bool muted) {
    // Sounding for 92 percent of the slot leaves a small gap before the next hit.
    const double secs = arranger_.seconds(beats) * 0.92;
    // Two takes panned apart, as a doubled rhythm part is recorded.
    for (double pan : {-0.6, 0.6}) {
        // Each side is rendered separately with its own level and timing offset. Placing one take
        // on both sides would remove the differences that make it sound like two players.
        const auto take = voices_.powerChord(root, secs, velocity * rng_.range(0.92, 1.0), muted);
        arranger_.place(take, humanise(beat), 0.3, pan, 0.08);
    }
}

void RockTrack::guitar(int32_t bar) {
    const double at = bar * kBeatsPerBar;
    const int32_t root = chord(bar).guitar;
    switch (section(bar)) {
        case Section::kIntro:
            // The guitar is silent in bar 0, then builds through bar 1 in muted eighths from
            // velocity 0.6 to 0.95.
            if (bar == 1)
                for (int32_t e = 0; e < 8; ++e)
                    guitarHit(root, at + e * 0.5, 0.5, 0.6 + 0.05 * e, true);
            return;
        case Section::kVerse:
            // Muted eighths, with the accents at e = 0 and e = 4, on beats 0 and 2.
            for (int32_t e = 0; e < 8; ++e)
                guitarHit(root, at + e * 0.5, 0.5, e % 4 == 0 ? 1.0 : 0.75, true);
            return;
        case Section::kChorus:
            // Three open chords of 1.5, 1.5 and 1 beats fill the four-beat bar, the second one
            // landing off the beat.
            guitarHit(root, at, 1.5, 1.0, false);
            guitarHit(root, at + 1.5, 1.5, 0.9, false);
            guitarHit(root, at + 3, 1.0, 0.9, false);
            return;
        case Section::kOutro:
            // The final chord is given six beats, so it rings on past the end of its four-beat
            // bar.
            guitarHit(root, at, bar == kBars - 1 ? 6.0 : 4.0, 1.0, false);
            return;
    }
}

void RockTrack::bass(int32_t bar) {
    if (bar == 0) return;
    const double at = bar * kBeatsPerBar;
    const int32_t root = chord(bar).bass;
    if (bar == kBars - 1) {
        // Placed without a timing offset, so it lands with the closing kick and crash.
        arranger_.place(voices_.bass(root, arranger_.seconds(3.5), 1.0), at, 0.55, 0);
        return;
    }
    for (int32_t e = 0; e < 8; ++e) {
        // An octave jump on the last eighth of the bar pushes into the next one.
        const int32_t note = e == 7 && section(bar) == Section::kChorus ? root + 12 : root;
        const double velocity = e % 2 == 0 ? 1.0 : 0.8;
        // Each note lasts 0.45 of a beat in a half-beat slot, which keeps repeated roots distinct.
        arranger_.place(voices_.bass(note, arranger_.seconds(0.45), velocity),
                        humanise(at + e * 0.5), 0.55, 0);
    }
}

void RockTrack::melody() {
    const auto& bars = leadBars();
    for (size_t b = 0; b < bars.size(); ++b) {
        // The first lead bar begins at beat 24, the last at beat 72.
        const double at = (kLeadFirstBar + static_cast<double>(b)) * kBeatsPerBar;
        for (const Note& n : bars[b]) {
            // Slightly shortened, so neighbouring lead notes do not run together at full level.
            const auto voice = voices_.lead(n.midi, arranger_.seconds(n.beats) * 0.95, 1.0);
            arranger_.place(voice, humanise(at + n.beat), 0.3, 0.1, 0.3, 0.22);
        }
    }
}

}  // namespace synth
