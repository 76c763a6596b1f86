// vm_synth OUTDIR: writes every library sound the game plays as a WAV file. Everything is
// seeded, so the same program always writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/synth/AudioBuffer.h"
#include "tools/synth/Effects.h"
#include "tools/synth/EngineLoop.h"
#include "tools/synth/MenuTrack.h"
#include "tools/synth/RockTrack.h"
#include "tools/synth/WavWriter.h"

namespace {

using synth::AudioBuffer;

// About -3 dBFS.
constexpr double kPeak = 0.708;

// One output file: main seeds a generator with seed, hands it to make and saves the result under
// name plus ".wav".
struct Recipe {
    const char* name;
    uint64_t seed;
    std::function<AudioBuffer(synth::Rng&)> make;
};

// Turns raw effect samples into a finished buffer. The fades come after normalising, so the level
// is set from the unfaded samples and the ends are tapered last.
AudioBuffer effect(std::vector<double> samples) {
    AudioBuffer b = AudioBuffer::mono(std::move(samples));
    b.normalise(kPeak);
    b.fade(0.0005, 0.01);
    return b;
}

// Engine loops get no fades: their ends must meet.
AudioBuffer engine(synth::Rng& rng, const synth::EngineSound& sound) {
    // The loop draws from the caller's generator, so its noise and unevenness follow from the
    // recipe's seed.
    AudioBuffer b = AudioBuffer::mono(synth::EngineLoop(rng).render(sound));
    b.normalise(kPeak);
    return b;
}

// Idle: three lumpy firings a cycle, a low rumble. Acc: ten, a revving, brighter engine with a
// gear whine. Tank: six heavy diesel strokes with injector clatter.
const synth::EngineSound kIdle = {.cycles = 15,
                                  .firings = 3,
                                  .resonances = {70, 140, 230},
                                  .ringMs = 20,
                                  .subLevel = 0.12,
                                  .noiseLevel = 0.5,
                                  .noiseCutoff = 700,
                                  .knockLevel = 0,
                                  .whineLevel = 0,
                                  .whineHz = 0,
                                  .unevenness = 0.25,
                                  .drive = 1.3,
                                  .cutoff = 1200,
                                  .swell = 0.05};
// Fifteen cycles of ten firings make 150, against 45 for the idle loop, and the shorter ring of 7
// keeps such close firings distinct. Designated initialisers must follow the order in which the
// struct declares its fields, so keep that order when adding one.
const synth::EngineSound kAcc = {.cycles = 15,
                                 .firings = 10,
                                 .resonances = {260, 520, 900},
                                 .ringMs = 7,
                                 .subLevel = 0.12,
                                 .noiseLevel = 0.5,
                                 .noiseCutoff = 2500,
                                 .knockLevel = 0.05,
                                 .whineLevel = 0.06,
                                 .whineHz = 1250,
                                 .unevenness = 0.12,
                                 .drive = 1.4,
                                 .cutoff = 4000,
                                 .swell = 0.04};
// The lowest resonances and noise cutoff of the three give the weight, while the highest final
// cutoff, 5000, leaves room for the strong knock to be heard.
const synth::EngineSound kTank = {.cycles = 20,
                                  .firings = 6,
                                  .resonances = {55, 110, 170},
                                  .ringMs = 18,
                                  .subLevel = 0.2,
                                  .noiseLevel = 0.4,
                                  .noiseCutoff = 450,
                                  .knockLevel = 0.3,
                                  .whineLevel = 0.03,
                                  .whineHz = 700,
                                  .unevenness = 0.15,
                                  .drive = 1.6,
                                  .cutoff = 5000,
                                  .swell = 0.05};

// Each entry has its own seed and main builds a new generator for it, so entries can be added,
// removed or reordered without changing the other sounds. Changing a seed alters that one sound.
// The two tracks take a number drawn from the generator as their own seed, whereas engines and
// effects draw from the generator directly. The tracks also bypass effect and engine, so kPeak is
// not applied to them here. Names go into file names unchanged, Colect included, so editing one
// changes the path written.
std::vector<Recipe> recipes() {
    return {
        {"Music", 101, [](synth::Rng& r) { return synth::RockTrack(r.next()).render(); }},
        {"Menu", 102, [](synth::Rng& r) { return synth::MenuTrack(r.next()).render(); }},
        {"Idle", 201, [](synth::Rng& r) { return engine(r, kIdle); }},
        {"Acc", 202, [](synth::Rng& r) { return engine(r, kAcc); }},
        {"Tank", 203, [](synth::Rng& r) { return engine(r, kTank); }},
        {"ButtonS", 301, [](synth::Rng& r) { return effect(synth::Effects(r).button()); }},
        {"Stars", 302, [](synth::Rng& r) { return effect(synth::Effects(r).stars()); }},
        {"Explosion", 303, [](synth::Rng& r) { return effect(synth::Effects(r).explosion()); }},
        {"Saw", 304, [](synth::Rng& r) { return effect(synth::Effects(r).saw()); }},
        {"Colect", 305, [](synth::Rng& r) { return effect(synth::Effects(r).collect()); }},
        {"Laser", 306, [](synth::Rng& r) { return effect(synth::Effects(r).laser()); }},
        {"Chain", 307, [](synth::Rng& r) { return effect(synth::Effects(r).chain()); }},
    };
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when the directory or a file cannot be written, and 0
// once every recipe is saved. It stops at the first failure, and files already written stay in
// place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vm_synth OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The overload taking an error code reports filesystem errors through ec instead of throwing.
    // It returns false when the directory already exists, which is no error, so the check below
    // looks at ec and not at the result; this lets the tool run again over an earlier output
    // directory.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "vm_synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Recipe& recipe : recipes()) {
        // Declared inside the loop so that no random state carries over from one recipe to the
        // next.
        synth::Rng rng(recipe.seed);
        const std::string path = (dir / (std::string(recipe.name) + ".wav")).string();
        // The argument is evaluated first, so the sound is fully rendered before write opens, and
        // truncates, the file.
        if (!synth::WavWriter::write(path, recipe.make(rng))) {
            std::fprintf(stderr, "vm_synth: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
