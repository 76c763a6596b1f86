// The audio device opened with the first sound asked for: a DeferredBackend makes its backend
// at the first load, and the mixer's library is opened with the device, not at launch. In its
// own program, which links no SDL2_mixer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/DeferredBackend.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/RecordingBackend.h"

namespace {

using engine::DeferredBackend;
using engine::SoundBackend;

const std::string kClick = (std::filesystem::path(VM_SOUND_DIR) / "ButtonS.wav").string();

// RTLD_NOLOAD makes dlopen return a handle only when the library is already in the process, so
// asking never loads it. Such a handle still adds a reference, which dlclose gives back; otherwise
// the check itself would keep the library in place.
bool mixerIsMapped() {
    void* handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST(DeferredBackend, MakesItsBackendAtTheFirstLoadAndThenPassesEverythingOn) {
    int made = 0;
    double clock = 500;
    DeferredBackend deferred([&] {
        ++made;
        return std::make_unique<engine::RecordingBackend>([&] { return clock; });
    });
    // Before: nothing to play, nothing made.
    EXPECT_FALSE(deferred.start(0, 0, 0, 0, 1));
    // Stopping or setting a volume with no backend made must be harmless, and the zero count below
    // shows that none of these calls makes one.
    deferred.stop(0);
    deferred.setVolume(0, 0.5);
    EXPECT_TRUE(deferred.takeFinished().empty());
    EXPECT_EQ(deferred.now(), 0);
    EXPECT_EQ(deferred.length(0), 0);
    EXPECT_FALSE(deferred.opened());
    EXPECT_EQ(made, 0);

    std::string error;
    const int32_t clip = deferred.load(kClick, error);
    ASSERT_GE(clip, 0) << error;
    EXPECT_TRUE(deferred.opened());
    EXPECT_GT(deferred.length(clip), 0);
    EXPECT_EQ(deferred.now(), 500) << "the made backend's clock";
    ASSERT_TRUE(deferred.start(3, clip, 0, 0, 1));
    // One millisecond past the clip's end on the clock the recording backend reads, so channel 3,
    // the first argument of start, is reported as finished.
    clock += deferred.length(clip) + 1;
    EXPECT_EQ(deferred.takeFinished(), std::vector<int32_t>{3});
    // Loading the same file again gives the next clip number, not the old one: repeats are not
    // merged at this level.
    EXPECT_EQ(deferred.load(kClick, error), clip + 1);
    EXPECT_EQ(made, 1) << "made once";
}

TEST(DeferredBackend, AnOpenerThatMakesNoBackendIsAskedOnceAndNothingLoads) {
    int asked = 0;
    DeferredBackend deferred([&]() -> std::unique_ptr<SoundBackend> {
        ++asked;
        return nullptr;
    });
    // Both loads fail with a message, yet the opener runs once: the failure is kept.
    for (int i = 0; i < 2; ++i) {
        std::string error;
        EXPECT_LT(deferred.load(kClick, error), 0);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(deferred.opened());
    EXPECT_FALSE(deferred.start(0, 0, 0, 0, 1));
}

TEST(DeferredBackend, TheMixerLibraryOpensWithTheDevice) {
    ASSERT_FALSE(mixerIsMapped()) << "the test program must not link SDL2_mixer";
    // SDL picks its driver when audio is opened, so this has to be set before the first load.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DeferredBackend deferred(
        []() -> std::unique_ptr<SoundBackend> { return engine::MixerBackend::open(); });
    EXPECT_TRUE(deferred.takeFinished().empty());
    EXPECT_FALSE(mixerIsMapped());
    std::string error;
    EXPECT_GE(deferred.load(kClick, error), 0) << error;
    EXPECT_TRUE(mixerIsMapped());
}

}  // namespace
