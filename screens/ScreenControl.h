#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/Event.h"
#include "engine/display/MovieClip.h"

namespace engine {
class Stage;
}

// The touch pedals of a level run. Each pedal holds one direction flag of Main while a touch
// that began on it is down; frame 2 of a pedal shows it pressed. The control listens to the
// stage's touches itself and lets go of the stage when it leaves it.
class ScreenControl : public engine::MovieClip {
public:
    ScreenControl();
    ~ScreenControl() override;

    void constructed() override;
    void onFirstFrame();
    void init();
    void TouchStart(engine::TouchEvent& e);
    void TouchEnd(engine::TouchEvent& e);
    void removeEvents();

    std::shared_ptr<engine::MovieClip> accPedal, backPedal, upPedal, downPedal;
    // The touch holding each pedal; kFree while it is free (no live touch has that id).
    static constexpr int32_t kFree = 0;
    int32_t touchIDA = 0, touchIDF = 0, touchIDU = 0, touchIDD = 0;

private:
    struct PedalRef {
        engine::MovieClip* clip;
        int32_t* touchId;
        bool* flag;
    };
    // In the order the pedals are tested: accelerator, brake, then the two tilts.
    std::array<PedalRef, 4> pedals();
    void findPedals();
    std::string listenerKey(const char* handler) const;

    engine::Stage* listenStage_ = nullptr;
    bool setUp_ = false;
};
