/*
 * Builds a sixteen-bar piece by rendering notes and drum hits one at a time and placing them on
 * the arranger at positions counted in beats from the start. The bar number selects the chord and
 * decides which parts play, so the arrangement thickens at bars 2 and 4 and thins out in the last
 * bar. One generator feeds the voices, the drums and the timing offsets, so adding, removing or
 * reordering calls changes the random draws of what follows. The mixdown comes last, once every
 * part has been placed.
 */
#include "tools/synth/MenuTrack.h"

#include <array>
#include <vector>

#include "tools/synth/Note.h"

namespace synth {

namespace {

constexpr int32_t kBars = 16;
constexpr double kBeatsPerBar = 4;

// Chord voicings chosen for smooth voice leading: G, Em, C, D.
constexpr int32_t kG = 0, kEm = 1, kC = 2, kD = 3;
// Rows are indexed by the chord constants above, as is kBassRoot, so the order of all three must
// agree.
constexpr std::array<std::array<int32_t, 4>, 4> kVoicing = {
    {{55, 59, 62, 67}, {52, 55, 59, 64}, {52, 55, 60, 64}, {54, 57, 62, 66}}};
constexpr std::array<int32_t, 4> kBassRoot = {43, 40, 36, 38};
constexpr std::array<int32_t, kBars> kProgression = {kG, kEm, kC, kD, kG, kEm, kC, kD,
                                                     kG, kEm, kC, kD, kC, kD,  kG, kG};

const std::array<int32_t, 4>& voicing(int32_t bar) {
    return kVoicing[static_cast<size_t>(kProgression[static_cast<size_t>(bar)])];
}

int32_t bassRoot(int32_t bar) {
    return kBassRoot[static_cast<size_t>(kProgression[static_cast<size_t>(bar)])];
}

// The bell tune, bar by bar from bar 4.
const std::vector<std::vector<Note>>& tuneBars() {
    // Each note is start beat within the bar, length in beats, MIDI number. The eleven bars cover
    // bars 4 to 14, which leaves the final bar without bells.
    static const std::vector<std::vector<Note>> bars = {
        {{0, 1, 74}, {1, 0.5, 71}, {1.5, 0.5, 74}, {2, 1.5, 79}, {3.5, 0.5, 78}},
        {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 2, 71}},
        {{0, 1, 72}, {1, 1, 76}, {2, 1, 79}, {3, 1, 76}},
        {{0, 1.5, 78}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 69}},
        {{0, 1.5, 79}, {1.5, 0.5, 74}, {2, 1, 71}, {3, 1, 74}},
        {{0, 1, 76}, {1, 1, 79}, {2, 2, 83}},
        {{0, 0.5, 81}, {0.5, 0.5, 79}, {1, 1, 76}, {2, 1, 72}, {3, 1, 76}},
        {{0, 1.5, 74}, {1.5, 0.5, 78}, {2, 2, 81}},
        {{0, 1.5, 79}, {1.5, 0.5, 76}, {2, 2, 72}},
        {{0, 1, 78}, {1, 1, 81}, {2, 1, 74}, {3, 1, 78}},
        {{0, 4, 79}},
    };
    return bars;
}
constexpr int32_t kTuneFirstBar = 4;

}  // namespace

// The class declares rng_ first, so it is constructed before voices_ and drums_ are handed it.
MenuTrack::MenuTrack(uint64_t seed)
    : rng_(seed), voices_(rng_), drums_(rng_), arranger_(112, kBars * kBeatsPerBar, 2.2) {}

double MenuTrack::humanise(double beat) {
    // The offset is up to 5 ms either way, converted to beats. At 112 beats a minute a beat lasts
    // about 0.536 s, so it comes to roughly 0.009 beats. At beat 0 the result can be slightly
    // negative.
    return beat + rng_.bipolar() * 0.005 / arranger_.secondsPerBeat();
}

AudioBuffer MenuTrack::render() {
    for (int32_t bar = 0; bar < kBars; ++bar) {
        piano(bar);
        arpeggio(bar);
        bass(bar);
        drums(bar);
    }
    tune();
    return arranger_.mixdown(0.708, 0.75, 0.35);
}

void MenuTrack::piano(int32_t bar) {
    const double at = bar * kBeatsPerBar;
    const bool last = bar == kBars - 1;
    // On the beat and then pushed ahead of beat three: a relaxed, swaying comp.
    const std::vector<std::pair<double, double>> hits =
        last ? std::vector<std::pair<double, double>>{{0, 4}}
             : std::vector<std::pair<double, double>>{{0, 1.5}, {2.5, 1.5}};
    for (const auto& [beat, beats] : hits) {
        for (int32_t note : voicing(bar)) {
            const auto v = voices_.electricPiano(note, arranger_.seconds(beats), 0.8);
            // Each chord note gets its own offset, so the four notes are slightly spread instead
            // of striking as one.
            arranger_.place(v, humanise(at + beat), 0.2, -0.25, 0.35);
        }
    }
}

void MenuTrack::arpeggio(int32_t bar) {
    if (bar < 2 || bar == kBars - 1) return;
    const double at = bar * kBeatsPerBar;
    constexpr std::array<size_t, 8> kPattern = {0, 1, 2, 3, 2, 1, 2, 3};
    for (size_t e = 0; e < kPattern.size(); ++e) {
        // The pattern climbs and falls through the chord an octave up. Bar 2 is C, voiced 52, 55,
        // 60, 64, which gives 64, 67, 72, 76, 72, 67, 72, 76.
        const int32_t note = voicing(bar)[kPattern[e]] + 12;
        const double velocity = e % 2 == 0 ? 0.9 : 0.7;
        const auto v = voices_.pluck(note, arranger_.seconds(0.5), velocity);
        arranger_.place(v, humanise(at + static_cast<double>(e) * 0.5), 0.2, 0.45, 0.3);
    }
}

void MenuTrack::bass(int32_t bar) {
    const double at = bar * kBeatsPerBar;
    const int32_t root = bassRoot(bar);
    if (bar == kBars - 1) {
        // The closing note sits exactly on the beat, without a timing offset.
        arranger_.place(voices_.roundBass(root, arranger_.seconds(3.5), 1.0), at, 0.5, 0);
        return;
    }
    // Root, root, fifth, octave, fifth: a bouncing figure under the piano.
    const std::array<Note, 5> figure = {
        {{0, 1.5, 0}, {1.5, 0.5, 0}, {2, 1, 7}, {3, 0.5, 12}, {3.5, 0.5, 7}}};
    for (const Note& n : figure) {
        // In this figure midi is an interval in semitones above the root, not a pitch: a root of
        // 43 plays 43, 43, 50, 55, 50. The 0.9 ends each note early, so repeated notes stay
        // separate.
        const auto v = voices_.roundBass(root + n.midi, arranger_.seconds(n.beats) * 0.9, 1.0);
        arranger_.place(v, humanise(at + n.beat), 0.5, 0);
    }
}

void MenuTrack::drums(int32_t bar) {
    const double at = bar * kBeatsPerBar;
    if (bar >= 2 && bar < kBars - 1) {
        for (int32_t e = 0; e < 8; ++e) {
            // Odd eighths fall between the beats and are the louder ones, the reverse of the
            // arpeggio's accents.
            const double velocity = e % 2 == 1 ? 1.0 : 0.6;
            arranger_.place(drums_.shaker(velocity), humanise(at + e * 0.5), 0.12, -0.35);
        }
    }
    // Bars 2 and 3 have the shaker alone; kick and clap join at bar 4, together with the bell
    // tune. The last bar keeps just its opening kick.
    if (bar < 4) return;
    arranger_.place(drums_.kick(0.8), humanise(at), 0.65, 0);
    if (bar == kBars - 1) return;
    arranger_.place(drums_.kick(0.7), humanise(at + 2), 0.65, 0);
    if (bar % 2 == 1) arranger_.place(drums_.kick(0.5), humanise(at + 2.5), 0.65, 0);
    for (double beat : {1.0, 3.0})
        arranger_.place(drums_.clap(1.0), humanise(at + beat), 0.3, 0.1, 0.4);
}

void MenuTrack::tune() {
    const auto& bars = tuneBars();
    for (size_t b = 0; b < bars.size(); ++b) {
        // The first tune bar starts at beat 16 and the last at beat 56, so its four-beat note ends
        // where the final bar begins.
        const double at = (kTuneFirstBar + static_cast<double>(b)) * kBeatsPerBar;
        for (const Note& n : bars[b]) {
            const auto v = voices_.bell(n.midi, arranger_.seconds(n.beats), 0.9);
            arranger_.place(v, humanise(at + n.beat), 0.3, 0.15, 0.35, 0.3);
        }
    }
}

}  // namespace synth
