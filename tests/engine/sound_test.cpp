/*
 * Tests sound playback at three levels: channel bookkeeping against a clock set by hand, the WAV
 * files the build makes, and the real mixer on a device with no output. In the first, the library
 * gives a sound by name, play gives a channel, the test moves now_ forward, and poll delivers what
 * has ended since. The generated files are measured through a small separate WAV reader. The mixer
 * tests run in real time and have to keep polling, because completions arrive only from poll.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/MappedPcm.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/RecordingBackend.h"
#include "engine/sound/SoundSystem.h"
#include "engine/sound/WavHeader.h"

namespace fs = std::filesystem;

namespace {

// Just enough of a WAV reader to look at the samples the synthesizer wrote, independent of
// the engine's own parsing.
struct Wav {
    int32_t channels = 0;
    int32_t rate = 0;
    int32_t bits = 0;
    std::vector<std::vector<int32_t>> samples;  // per channel
};

// Builds a little-endian number by starting at its highest byte and shifting down to the lowest:
// the bytes 44 AC (hex) become 0xAC44, which is 44100.
uint32_t le(const std::vector<unsigned char>& d, size_t at, int32_t bytes) {
    uint32_t v = 0;
    for (int32_t i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + static_cast<size_t>(i)];
    return v;
}

Wav readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg is the file size. A file that did not open gives
    // -1, which is clamped to 0, and the caller then gets a Wav with no samples.
    std::vector<unsigned char> d(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size()));
    Wav w;
    // Chunks begin after the 12 bytes of RIFF, size and WAVE; each has a 4-byte tag and a 4-byte
    // size before its contents.
    for (size_t at = 12; at + 8 <= d.size();) {
        const std::string tag(d.begin() + static_cast<long>(at),
                              d.begin() + static_cast<long>(at) + 4);
        const uint32_t size = le(d, at + 4, 4);
        if (tag == "fmt ") {
            // Offsets count from the chunk's tag: the contents start at 8 with the 2-byte format
            // code, so channels are at 10, the rate at 12 and the bits per sample at 22.
            w.channels = static_cast<int32_t>(le(d, at + 10, 2));
            w.rate = static_cast<int32_t>(le(d, at + 12, 4));
            w.bits = static_cast<int32_t>(le(d, at + 22, 2));
        } else if (tag == "data" && w.bits == 16) {
            w.samples.assign(static_cast<size_t>(w.channels), {});
            // Stops at the chunk's declared size or the end of the file, whichever comes first.
            // Samples are interleaved, so in stereo i = 0, 2, 4 go to channels 0, 1, 0.
            for (size_t i = 0; i + 1 < size && at + 9 + i < d.size(); i += 2) {
                const auto s = static_cast<int16_t>(le(d, at + 8 + i, 2));
                w.samples[(i / 2) % static_cast<size_t>(w.channels)].push_back(s);
            }
        }
        // Chunks are padded to an even length that their size leaves out: a size of 5 moves on by
        // 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return w;
}

// A mono 16-bit tone of the given length; declaredMs larger than ms makes a cut-short file.
void writeTone(const fs::path& path, double ms, double declaredMs = -1) {
    // 44.1 frames to the millisecond, so 100 ms is 4410 frames and 1000 ms is 44100.
    const auto frames = static_cast<uint32_t>(ms * 44.1);
    // In bytes, two for each frame. With ms 100 and declaredMs 1000 the header promises 88200
    // bytes while only 8820 are written.
    const auto declared = static_cast<uint32_t>((declaredMs < 0 ? ms : declaredMs) * 44.1) * 2;
    std::vector<unsigned char> out;
    const auto put = [&out](uint32_t v, int32_t bytes) {
        for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data
    // chunk's header, then the samples.
    put(36 + declared, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    // Format code 1 is plain PCM; the next 1 is the channel count. The byte rate below is 44100 *
    // 2 and the frame size 2.
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(declared, 4);
    for (uint32_t i = 0; i < frames; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.05))), 2);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Runs the sound system on a recording backend whose time is now_, so a test moves time by
// assigning to it and never waits. Each test has its own directory with a 1000 ms and a 100 ms
// tone.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side from sharing, or
        // removing, each other's files.
        dir_ = fs::temp_directory_path() /
               ("vm_sound_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
        writeTone(dir_ / "Second.wav", 1000);
        writeTone(dir_ / "Blip.wav", 100);
        sound_ = std::make_unique<engine::SoundSystem>(
            std::make_unique<engine::RecordingBackend>([this] { return now_; }), dir_.string());
    }
    void TearDown() override {
        // The system goes first, so nothing of it is still using the files when the directory is
        // removed.
        sound_.reset();
        fs::remove_all(dir_);
    }

    std::shared_ptr<engine::Sound> get(const std::string& name) {
        return sound_->library().get(name);
    }

    fs::path dir_;
    // Milliseconds. The backend reads it through a captured this, so it is declared before sound_
    // and outlives it.
    double now_ = 0;
    std::unique_ptr<engine::SoundSystem> sound_;
};

TEST_F(SoundTest, ChannelKeepsItsSymbolVolumeAndStartOffset) {
    const auto second = get("Second");
    EXPECT_DOUBLE_EQ(second->length(), 1000);
    const auto ch = second->play(250, 0, 0.3);
    ASSERT_TRUE(ch);
    EXPECT_TRUE(ch->playing());
    EXPECT_EQ(ch->symbol(), "Second");
    EXPECT_DOUBLE_EQ(ch->volume(), 0.3);
    EXPECT_DOUBLE_EQ(ch->position(), 250);
    now_ = 100;
    EXPECT_DOUBLE_EQ(ch->position(), 350);

    ch->setVolume(0.1);
    EXPECT_DOUBLE_EQ(ch->volume(), 0.1);
    const auto playing = sound_->playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].symbol, "Second");
    EXPECT_DOUBLE_EQ(playing[0].volume, 0.1);
}

// Position is the offset plus the time elapsed, modulo the length of one pass. With offset 80 and
// 2 repeats there are three passes, 2760 ms in all; at 2759 the last pass is 919 ms in, which
// gives 999. A negative offset counts as 0 and a negative repeat count as no repeats.
TEST_F(SoundTest, PositionWrapsBackToTheStartOffsetOnEveryRepeat) {
    struct Case {
        double offset;
        int32_t loops;
        double elapsed;
        double position;
    };
    // A 1000 ms sound; a pass from offset 80 lasts 920 ms.
    const Case cases[] = {
        {80, 2, 0, 80},     {80, 2, 919, 999},
        {80, 2, 920, 80},   {80, 2, 1000, 160},
        {80, 2, 2759, 999}, {0, 1, 1500, 500},
        {0, 0, 999, 999},   {-50, 0, 10, 10},
        {0, -3, 400, 400},  {80, 99999, 9200 * 1000 + 5, 85},
    };
    for (const Case& c : cases) {
        // Each play starts at a clock other than zero, so a position taken from the clock itself
        // and not from the start time would fail.
        now_ = 1000;
        const auto ch = get("Second")->play(c.offset, c.loops, 1);
        ASSERT_TRUE(ch);
        now_ += c.elapsed;
        EXPECT_DOUBLE_EQ(ch->position(), c.position)
            << "offset " << c.offset << " loops " << c.loops << " elapsed " << c.elapsed;
        ch->stop();
    }
}

// From 500 a pass lasts 500 ms, and one repeat makes two passes, so the play ends at exactly 1000
// and is still running at 999.
TEST_F(SoundTest, CompletionFiresOnceFromPollAfterTheLastRepeat) {
    int32_t completions = 0;
    const auto ch = get("Second")->play(500, 1, 1);
    ch->onComplete([&] { ++completions; });
    now_ = 999;
    sound_->poll();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(ch->playing());

    now_ = 1000;
    EXPECT_EQ(completions, 0) << "only poll delivers completions";
    sound_->poll();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ch->playing());
    EXPECT_DOUBLE_EQ(ch->position(), 1000);
    EXPECT_TRUE(sound_->playing().empty());

    // A later poll must not deliver the same completion again.
    now_ = 5000;
    sound_->poll();
    EXPECT_EQ(completions, 1);
}

// The longer sound is started first, so order of starting would give the wrong answer: Blip ends
// at 100 and Second at 1000, both before the single poll at 2000.
TEST_F(SoundTest, PlaysEndingInOnePollCompleteInTheOrderTheyEnded) {
    std::vector<std::string> order;
    const auto late = get("Second")->play(0, 0, 1);
    const auto early = get("Blip")->play(0, 0, 1);
    late->onComplete([&] { order.push_back("late"); });
    early->onComplete([&] { order.push_back("early"); });
    now_ = 2000;
    sound_->poll();
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST_F(SoundTest, StopAndStopAllEndPlaysWithoutCompletion) {
    int32_t completions = 0;
    const auto a = get("Second")->play(0, 0, 1);
    // Four passes of 100 ms last until 400, so this one is still playing when everything is
    // stopped at 300.
    const auto b = get("Blip")->play(0, 3, 1);
    const auto c = get("Second")->play(100, 99999, 0.4);
    for (const auto& ch : {a, b, c}) ch->onComplete([&] { ++completions; });

    now_ = 300;
    a->stop();
    EXPECT_FALSE(a->playing());
    EXPECT_DOUBLE_EQ(a->position(), 300) << "a stopped channel keeps its position";
    // Stopping a channel that has already stopped does nothing.
    a->stop();

    sound_->stopAll();
    EXPECT_FALSE(b->playing());
    EXPECT_FALSE(c->playing());
    EXPECT_DOUBLE_EQ(c->position(), 400);
    EXPECT_TRUE(sound_->playing().empty());
    // Past every natural end, even that of c, whose 100000 passes of 900 ms would take 9e7 ms. A
    // completion still waiting would show up here.
    now_ = 1e9;
    sound_->poll();
    EXPECT_EQ(completions, 0);
}

TEST_F(SoundTest, ThirtyTwoChannelsAndACompletionHandlerCanTakeTheOneJustFreed) {
    std::vector<std::shared_ptr<engine::SoundChannel>> channels;
    for (int32_t i = 0; i < 31; ++i) channels.push_back(get("Second")->play(0, 0, 1));
    const auto music = get("Blip")->play(0, 0, 1);
    ASSERT_TRUE(music);
    EXPECT_FALSE(get("Blip")->play(0, 0, 1)) << "all 32 channels are busy";

    // As a music track does at its end: start again from the beginning.
    std::shared_ptr<engine::SoundChannel> again;
    // At 100 ms only Blip has ended and the other 31 channels run on, so this play succeeds only
    // if the finished channel is freed before its handler is called.
    music->onComplete([&] { again = get("Blip")->play(0, 0, 0.3); });
    now_ = 100;
    sound_->poll();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->playing());
    EXPECT_DOUBLE_EQ(again->position(), 0);

    // The handler's play has filled all 32 channels again. A stop frees its channel at once, with
    // no poll in between.
    channels.front()->stop();
    EXPECT_TRUE(get("Blip")->play(0, 0, 1));
}

// Play still returns a channel here, unlike the null it gives when all are busy, so a caller
// waiting for completion is not left hanging. The repeat count makes no difference, as there is
// nothing to repeat; 1000 is the exact end of the sound.
TEST_F(SoundTest, StartAtOrPastTheEndPlaysNothingAndCompletesAtTheNextPoll) {
    for (double offset : {1000.0, 5000.0}) {
        bool completed = false;
        const auto ch = get("Second")->play(offset, 99999, 1);
        ASSERT_TRUE(ch);
        ch->onComplete([&] { completed = true; });
        sound_->poll();
        EXPECT_TRUE(completed) << offset;
        EXPECT_FALSE(ch->playing());
    }
}

TEST_F(SoundTest, UnreadableSoundsAreSilentWithAMessage) {
    std::ofstream(dir_ / "Garbage.wav") << "this is not audio";
    // A valid header that declares 1000 ms over 100 ms of samples: a cut-short file is refused
    // whole, not played as far as it goes.
    writeTone(dir_ / "Cut.wav", 100, 1000);
    std::ofstream(dir_ / "Empty.wav");
    for (const std::string name : {"NoSuchSound", "Garbage", "Cut", "Empty", "../Second", ""}) {
        ::testing::internal::CaptureStderr();
        // A failed load gives a sound of length 0, not null, and one message quoting the name.
        // Playing it completes at the next poll even with five repeats, so game code needs no
        // special case.
        const auto silent = get(name);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("'" + name + "'"), std::string::npos) << name << ": " << err;
        ASSERT_TRUE(silent);
        EXPECT_DOUBLE_EQ(silent->length(), 0) << name;

        bool completed = false;
        const auto ch = silent->play(0, 5, 1);
        ASSERT_TRUE(ch) << name;
        ch->onComplete([&] { completed = true; });
        sound_->poll();
        EXPECT_TRUE(completed) << name;

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(get(name), silent) << "a failed load is remembered, not retried";
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(SoundTest, SoundsAndChannelsOutliveTheirSystem) {
    const auto second = get("Second");
    const auto ch = second->play(0, 99999, 1);
    bool completed = false;
    ch->onComplete([&] { completed = true; });
    now_ = 200;
    // Ends the play without completing it. The handles stay valid: the position is frozen at 200,
    // stop and setVolume do nothing harmful, and a new play gives null.
    sound_.reset();
    EXPECT_FALSE(ch->playing());
    EXPECT_DOUBLE_EQ(ch->position(), 200);
    ch->stop();
    ch->setVolume(0.5);
    EXPECT_FALSE(second->play(0, 0, 1));
    EXPECT_FALSE(completed);
}

// The sounds the build synthesizes, as the game loads them.
class GeneratedSoundsTest : public ::testing::Test {
protected:
    // Declared before sound_, whose backend reads it, so that it is initialised first and
    // destroyed last.
    double now_ = 0;
    engine::SoundSystem sound_{std::make_unique<engine::RecordingBackend>([this] { return now_; }),
                               VM_SOUND_DIR};
};

TEST_F(GeneratedSoundsTest, EveryLibrarySoundLoadsWithItsLengthAndLevel) {
    struct Case {
        const char* name;
        double minMs;
        double maxMs;
    };
    const Case cases[] = {
        {"Music", 30000, 60000}, {"Menu", 30000, 60000},   {"Idle", 1000, 2000},
        {"Acc", 1000, 2000},     {"Tank", 1000, 2000},     {"ButtonS", 20, 500},
        {"Stars", 300, 3000},    {"Explosion", 500, 4000}, {"Saw", 500, 4000},
        {"Colect", 100, 2000},   {"Laser", 100, 2000},     {"Chain", 200, 3000},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        // Empty stderr shows that the file really loaded, since a failed load would give a silent
        // sound with a message.
        const auto s = sound_.library().get(c.name);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_GE(s->length(), c.minMs) << c.name;
        EXPECT_LE(s->length(), c.maxMs) << c.name;

        const Wav w = readWav(fs::path(VM_SOUND_DIR) / (std::string(c.name) + ".wav"));
        EXPECT_EQ(w.rate, 44100) << c.name;
        EXPECT_EQ(w.bits, 16) << c.name;
        int32_t peak = 0;
        for (const auto& ch : w.samples)
            for (int32_t v : ch) peak = std::max(peak, std::abs(v));
        // Normalised to about -3 dBFS: loud, with headroom, never clipped.
        const double dbfs = 20 * std::log10(peak / 32768.0);
        // These limits allow peaks from about 20675 to 26029 out of 32768. A file with no samples
        // has a peak of 0, whose logarithm is minus infinity, and fails here.
        EXPECT_GT(dbfs, -4.0) << c.name;
        EXPECT_LT(dbfs, -2.0) << c.name;
    }
}

TEST_F(GeneratedSoundsTest, EngineLoopsMeetThemselvesWithoutAClick) {
    // The game starts the engine loops 80 ms in and repeats them from there, so both the
    // seam back to the start and the one back to 80 ms must be smooth.
    const size_t eightyMs = 3528;
    for (const char* name : {"Idle", "Acc", "Tank"}) {
        const Wav w = readWav(fs::path(VM_SOUND_DIR) / (std::string(name) + ".wav"));
        ASSERT_FALSE(w.samples.empty()) << name;
        for (const auto& x : w.samples) {
            ASSERT_GT(x.size(), eightyMs * 2) << name;
            // The largest step between neighbouring samples is the measure for the seams: a jump
            // no bigger than one already inside the sound does not stand out as a click. After the
            // last sample comes either the first one or sample 3528, which is 80 ms at 44100 Hz.
            int32_t largest = 0;
            for (size_t i = 1; i < x.size(); ++i)
                largest = std::max(largest, std::abs(x[i] - x[i - 1]));
            EXPECT_LE(std::abs(x.front() - x.back()), largest) << name << " end to start";
            EXPECT_LE(std::abs(x[eightyMs] - x.back()), largest) << name << " end to 80 ms";
        }
    }
}

TEST_F(GeneratedSoundsTest, MusicTracksGoRoundWithoutAHush) {
    // The menu and game tracks start again from the top when they end, so a quiet tail at
    // the end is a hush the player hears every half minute. Measured in 50 ms windows over
    // the end and then the start again, as the player hears the seam.
    const size_t window = 2205;
    // 40 dB below full scale, an RMS of about 328.
    const double quiet = 32768.0 * std::pow(10.0, -40.0 / 20.0);
    for (const char* name : {"Music", "Menu"}) {
        const Wav w = readWav(fs::path(VM_SOUND_DIR) / (std::string(name) + ".wav"));
        ASSERT_FALSE(w.samples.empty()) << name;
        const size_t frames = w.samples[0].size();
        // More than 200 windows, or 10 s, so that the 5 s before the seam and the 5 s after it do
        // not overlap.
        ASSERT_GT(frames, window * 200) << name;
        const size_t from = frames - window * 100;
        size_t hush = 0;
        size_t longest = 0;
        // Runs past the last frame on purpose: i % frames carries the reading on from the start of
        // the track, and one window begins exactly at the seam.
        for (size_t at = from; at < frames + window * 100; at += window) {
            double sum = 0;
            for (const auto& ch : w.samples)
                for (size_t i = at; i < at + window; ++i) {
                    const double v = ch[i % frames];
                    sum += v * v;
                }
            const double rms = std::sqrt(sum / static_cast<double>(window * w.samples.size()));
            // Counts quiet windows in a row; a louder one resets the run. Three, or 150 ms, are
            // allowed and a fourth fails.
            hush = rms < quiet ? hush + 1 : 0;
            longest = std::max(longest, hush);
        }
        EXPECT_LE(longest * 50, 150u) << name << ": ms of hush around the seam";
    }
}

// The real mixer on SDL's dummy device, which plays in real time and sends the sound nowhere.
class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before open, which is when SDL chooses its driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Null means no device could be opened; the skip keeps the test body from running with an
        // empty sound_.
        auto backend = engine::MixerBackend::open();
        if (!backend) GTEST_SKIP() << "no dummy audio device here";
        sound_ = std::make_unique<engine::SoundSystem>(std::move(backend), VM_SOUND_DIR);
    }
    // Polls the sound in real time until the channel says it has played out, 10 s at most.
    bool playsOut(const std::shared_ptr<engine::SoundChannel>& ch) {
        bool completed = false;
        ch->onComplete([&] { completed = true; });
        // A steady clock, so a change of the system time can neither cut the wait short nor
        // stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!completed && std::chrono::steady_clock::now() < deadline) {
            sound_->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return completed;
    }
    std::unique_ptr<engine::SoundSystem> sound_;
};

TEST_F(MixerBackendTest, OpensTheDummyDeviceAndPlaysStopsAndCompletes) {
    engine::SoundSystem& sound = *sound_;
    const auto blip = sound.library().get("ButtonS");
    ASSERT_GT(blip->length(), 0);

    // Looped for far longer than the test lasts, so only the stop can end it.
    const auto stopped = sound.library().get("Idle")->play(80, 99999, 0.4);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->playing());
    stopped->setVolume(0.1);
    stopped->stop();
    EXPECT_FALSE(stopped->playing());

    // Two repeats of the click from 20 ms in: the mixer ends it by itself.
    const auto ch = blip->play(20, 2, 0.5);
    ASSERT_TRUE(ch);
    EXPECT_TRUE(playsOut(ch));
    EXPECT_FALSE(ch->playing());
}

}  // namespace

namespace {

// Resident kilobytes of the process's mappings of a file, from /proc/self/smaps.
long residentKiBOf(const std::string& path) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    long kib = 0;
    while (std::getline(smaps, line)) {
        // A mapping's first line starts with a hexadecimal address range, so it has a hyphen
        // before its first space; the lines of figures under it do not. The path ends that line,
        // and Rss figures count only until the next mapping begins.
        if (line.find('-') < line.find(' ') && line.find(' ') != std::string::npos &&
            std::isxdigit(static_cast<unsigned char>(line[0])))
            inside = line.size() >= path.size() &&
                     line.compare(line.size() - path.size(), path.size(), path) == 0;
        else if (inside && line.rfind("Rss:", 0) == 0)
            kib += std::atol(line.c_str() + 4);
    }
    return kib;
}

TEST(MappedPcmTest, MusicIsReadFromItsFileAndOnlyWhatPlaysStaysInMemory) {
    // The kernel lists mappings under their resolved path, so links and dots must be gone before
    // residentKiBOf compares the endings.
    const std::string path =
        std::filesystem::canonical(std::string(VM_SOUND_DIR) + "/Music.wav").string();
    std::string error;
    const auto header = engine::WavHeader::read(path, error);
    ASSERT_TRUE(header) << error;
    auto pcm = engine::MappedPcm::open(path, header->rate(), header->channels());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->bytes(), size_t(header->frames()) * size_t(header->channels()) * 2);
    // The samples as the file holds them.
    std::ifstream in(path, std::ios::binary);
    // Read through a stream into ordinary memory, so this copy does not count as a mapping of the
    // file.
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comparison touches every sample, which brings the mapped pages into memory and is what
    // the resident check below relies on.
    ASSERT_EQ(std::memcmp(pcm->samples(), file.data() + header->dataOffset(), pcm->bytes()), 0);
    EXPECT_GT(residentKiBOf(path), long(pcm->bytes() / 1024) * 9 / 10) << "all read once";
    // Only the second kept stays; what was let go reads the same when it is needed again.
    const size_t second = size_t(header->rate()) * size_t(header->channels()) * 2;
    // The arguments bound the stretch that stays, from the end of the first second to the end of
    // the next. The 16 KiB of slack below leave room for whole pages at its edges.
    pcm->release(second, 2 * second);
    EXPECT_LT(residentKiBOf(path), long(second / 1024) + 16);
    EXPECT_EQ(std::memcmp(pcm->samples(), file.data() + header->dataOffset(), pcm->bytes()), 0);

    // Not in the format asked for: not mapped, and said by null.
    EXPECT_FALSE(engine::MappedPcm::open(path, header->rate() / 2, header->channels()));
    EXPECT_FALSE(engine::MappedPcm::open(path, header->rate(), 1));
    EXPECT_FALSE(engine::MappedPcm::open("/nonexistent.wav", header->rate(), 2));
}

TEST_F(MixerBackendTest, AMappedTrackPlaysFromAnOffsetAndEnds) {
    engine::SoundSystem& sound = *sound_;
    const auto music = sound.library().get("Music");
    // Twenty bars at 144 beats a minute.
    ASSERT_NEAR(music->length(), 33333, 1);
    // Starting 300 ms before the end tests the offset into the mapped samples and keeps the
    // real-time wait well under the 10 s limit of playsOut.
    const auto ch = music->play(music->length() - 300, 0, 0.2);
    ASSERT_TRUE(ch);
    EXPECT_TRUE(playsOut(ch)) << "the last 300 ms of the track played out";
}

}  // namespace
