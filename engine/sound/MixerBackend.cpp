/*
 * Plays clips through SDL2_mixer, with one chunk per loaded clip and one view chunk per playing
 * channel. load() adds a clip, start() makes a view of its samples from the start offset and plays
 * that, and stop() or takeFinished() frees the view. The audio thread raises a flag when a channel
 * ends, and takeFinished() turns the flags into channel numbers on the caller's thread. That call
 * also trims the memory of mapped clips, so it has to be made regularly.
 */
#include "engine/sound/MixerBackend.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/sound/MappedPcm.h"
#include "engine/sound/SdlMixerApi.h"

namespace engine {

namespace {

// Set on the audio thread when a channel ends, read on the game thread at the next poll.
// Nothing else is shared between the two.
std::array<std::atomic<bool>, SoundBackend::kChannels> gFinished;
std::atomic<bool> gOpen{false};

void channelFinished(int channel) {
    if (channel >= 0 && channel < SoundBackend::kChannels)
        gFinished[static_cast<size_t>(channel)].store(true, std::memory_order_release);
}

// Scales 0..1 to the mixer's 0..128, rounding to the nearest step: 0.5 gives 64.
int mixerVolume(double volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<MixerBackend> MixerBackend::open() {
    std::string missing;
    const SdlMixerApi* mix = SdlMixerApi::get(&missing);
    if (mix == nullptr) {
        std::fprintf(stderr, "sound: no mixer (%s); playing silently\n", missing.c_str());
        return nullptr;
    }
    if (gOpen.exchange(true)) {
        std::fprintf(stderr, "sound: the audio device is already open; playing silently\n");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sound: no audio (%s); playing silently\n", SDL_GetError());
        gOpen = false;
        return nullptr;
    }
    if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "sound: cannot open the audio device (%s); playing silently\n",
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gOpen = false;
        return nullptr;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // Later sums of length and offset use what the device reports, not what was asked for. 16-bit
    // stereo gives 16 / 8 * 2 = 4 bytes a frame.
    mix->QuerySpec(&rate, &format, &channels);
    mix->AllocateChannels(kChannels);
    for (auto& flag : gFinished) flag = false;
    mix->ChannelFinished(&channelFinished);
    const int32_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    return std::unique_ptr<MixerBackend>(
        new MixerBackend(*mix, rate, channels, frameBytes, format == AUDIO_S16SYS));
}

MixerBackend::MixerBackend(const SdlMixerApi& mix, int32_t rate, int32_t channels,
                           int32_t frameBytes, bool s16)
    : mix_(mix), rate_(rate), channels_(channels), frameBytes_(frameBytes), s16_(s16) {}

// The callback is unhooked first so that halting raises no flags. Views point into clips, and
// mapped clips into the mappings, so each goes before what it points into, and the device is
// closed before the files are unmapped.
MixerBackend::~MixerBackend() {
    mix_.ChannelFinished(nullptr);
    mix_.HaltChannel(-1);
    for (int32_t c = 0; c < kChannels; ++c) freeView(c);
    for (Mix_Chunk* chunk : clips_) mix_.FreeChunk(chunk);
    mix_.CloseAudio();
    mapped_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
}

int32_t MixerBackend::load(const std::string& path, std::string& error) {
    // Below this a sound is decoded: it costs little, and short sounds start often.
    constexpr int64_t kMapAbove = int64_t(1) << 20;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::unique_ptr<MappedPcm> mapped;
    // When the file cannot be mapped, or its format differs from the device's, open() gives null
    // and the mixer decodes it below.
    if (!ec && int64_t(size) > kMapAbove && s16_) mapped = MappedPcm::open(path, rate_, channels_);
    Mix_Chunk* chunk =
        mapped ? mix_.QuickLoad_RAW(const_cast<Uint8*>(mapped->samples()), Uint32(mapped->bytes()))
               : mix_.LoadWAV(path.c_str());
    if (!chunk) {
        error = SDL_GetError();
        return -1;
    }
    // An empty range to keep drops the pages; the first play reads them in again.
    if (mapped) mapped->release(0, 0);
    clips_.push_back(chunk);
    mapped_.push_back(std::move(mapped));
    return static_cast<int32_t>(clips_.size()) - 1;
}

void MixerBackend::releaseMapped() {
    // Twice a second is often enough: the mixer reads 176 KB a second of CD-rate stereo.
    const double t = now();
    if (t - releasedAt_ < 500) return;
    releasedAt_ = t;
    const auto second = size_t(rate_) * size_t(frameBytes_);
    for (size_t clip = 0; clip < mapped_.size(); ++clip) {
        const MappedPcm* pcm = mapped_[clip].get();
        if (!pcm) continue;
        size_t keepFrom = 0, keepTo = 0;
        for (const Playing& p : playing_) {
            if (p.clip != int32_t(clip) || pcm->bytes() <= p.offset) continue;
            const auto played = size_t((t - p.startedMs) * rate_ / 1000.0) * size_t(frameBytes_);
            // The remainder folds repeats back: with 1,000,000 bytes and an offset of 400,000, a
            // repeat is 600,000 long, so 700,000 bytes played puts the play at 500,000. Half a
            // second behind that point and two seconds ahead are kept; a clip on no channel keeps
            // nothing.
            const size_t at = p.offset + played % (pcm->bytes() - p.offset);
            keepFrom = at > second / 2 ? at - second / 2 : 0;
            keepTo = at + 2 * second;
        }
        pcm->release(keepFrom, keepTo);
    }
}

double MixerBackend::length(int32_t clip) const {
    if (clip < 0 || clip >= static_cast<int32_t>(clips_.size())) return 0;
    const double frames =
        clips_[static_cast<size_t>(clip)]->alen / static_cast<double>(frameBytes_);
    return frames * 1000.0 / rate_;
}

bool MixerBackend::start(int32_t channel, int32_t clip, double startMs, int32_t loops,
                         double volume) {
    if (clip < 0 || clip >= static_cast<int32_t>(clips_.size())) return false;
    Mix_Chunk* whole = clips_[static_cast<size_t>(clip)];
    // Rounding down to a whole frame before turning it into bytes keeps the left and right samples
    // in place: 250 ms at 44100 Hz is frame 11025, byte 44100 with 4-byte frames.
    const auto frame = static_cast<Uint32>(std::floor(startMs * rate_ / 1000.0));
    const Uint32 offset = frame * static_cast<Uint32>(frameBytes_);
    // Checked before stop(), so a start refused here leaves the channel's current play alone.
    if (offset >= whole->alen) return false;
    stop(channel);
    Mix_Chunk* view = mix_.QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
    if (!view) return false;
    views_[static_cast<size_t>(channel)] = view;
    playing_[static_cast<size_t>(channel)] = Playing{clip, offset, now()};
    mix_.Volume(channel, mixerVolume(volume));
    if (mix_.PlayChannel(channel, view, loops) < 0) {
        std::fprintf(stderr, "sound: cannot play on channel %d (%s)\n", channel, SDL_GetError());
        freeView(channel);
        return false;
    }
    return true;
}

void MixerBackend::freeView(int32_t channel) {
    // Freeing a chunk halts any channel still using it, under the audio lock.
    Mix_Chunk*& view = views_[static_cast<size_t>(channel)];
    // The view does not own its samples, so the clip stays whole for other channels and later
    // plays.
    if (view) mix_.FreeChunk(view);
    view = nullptr;
    playing_[static_cast<size_t>(channel)] = Playing{};
}

void MixerBackend::stop(int32_t channel) {
    // Halting calls channelFinished on this thread before it returns; the flag is cleared
    // after it, so a stop never reads as an end.
    mix_.HaltChannel(channel);
    freeView(channel);
    gFinished[static_cast<size_t>(channel)] = false;
}

void MixerBackend::setVolume(int32_t channel, double volume) {
    mix_.Volume(channel, mixerVolume(volume));
}

std::vector<int32_t> MixerBackend::takeFinished() {
    std::vector<int32_t> finished;
    for (int32_t c = 0; c < kChannels; ++c) {
        // Taking and clearing the flag in one step reports an end once and loses none raised
        // meanwhile; acquire pairs with the release store in channelFinished().
        if (!gFinished[static_cast<size_t>(c)].exchange(false, std::memory_order_acquire)) continue;
        freeView(c);
        finished.push_back(c);
    }
    releaseMapped();
    return finished;
}

double MixerBackend::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace engine
