#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class MovieClip;
class Sound;
class SoundChannel;
}  // namespace engine

// The class-wide state of the app that the screens, the touch controls, the promotion services
// and the level run's classes read and write. The root derives from it, so every class names it the
// same way
// (`Main::currentCar` in the game, `SharedState::currentCar` below it). resetShared() puts all
// of it back to its start values.
class SharedState {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // ---- Device and feed selection
    static inline const std::string ANDROID_DEVICE = "android";
    static inline const std::string iOS_DEVICE = "ios";
    static inline const std::string CATEGORY_0 = "strategy";
    static inline const std::string CATEGORY_1 = "hunting-shooting";
    static inline const std::string CATEGORY_2 = "car-bike";
    static inline const std::string CATEGORY_3 = "platformer";
    static inline const std::string TRACK_ID = "183";
    static std::string TYPE_DEVICE;
    static std::string TYPE_CATEGORY;

    // ---- Screen geometry
    static int32_t STAGEWIDTH;
    static int32_t STAGEHEIGHT;
    static int32_t STAGEWIDTHScale;
    static int32_t STAGEOFFSETTO0;
    static int32_t STAGEHEIGHTScale;
    static double levelContainerWidth;  // a level's extent in level-container units
    static double levelContainerHeight;

    // ---- Progress the screens show and change
    static double currentLevel;
    static double currentCar;
    static std::vector<double> pretMasini;

    // ---- Sound setting and the shared click
    static bool soundOn;
    static std::shared_ptr<engine::Sound> btnSnd;
    static std::shared_ptr<engine::SoundChannel> btnCh;

    // ---- Driving input, set by the keys and the touch controls
    static bool isUp, isDown, isLeft, isRight;
    static bool gameStarted;
    static bool useAccelerometer;
    static bool controlTypeAccelerometer;
    static double tilt;

    // ---- What holds the game still: the pause (or a lost focus) and the exit popup
    static bool pauzaOn, exitScreenPop;

    // ---- The promotion panel's clip and its hold on the game
    static std::shared_ptr<engine::MovieClip> bigAdContainer;
    static bool bigAdContainerOn;

    static void resetShared();

    // The click sound on the shared click channel, when sound is on.
    static void playClick();
};
