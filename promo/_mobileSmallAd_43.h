#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Bitmap.h"
#include "engine/display/Event.h"
#include "engine/display/MovieClip.h"
#include "engine/time/Timer.h"

class BigAdContainerHolder_133;

// A mini-ad tile that the art places on a screen: it shows the promotion panel's mini ads one
// at a time, moves on to the next at the feed's period and opens the shown game's page on a
// click. It keeps no list of its own: it reads the panel's (the child container of the root's
// bigAdContainer) at its first frame and at every tick, and writes nothing of it.
//
// The art gives it the children adHolder (holds the picture, and nothing of its own) and
// frame (the tile's frame drawing); both stay hidden until the first picture.
class _mobileSmallAd_43 : public engine::MovieClip {
public:
    _mobileSmallAd_43();

    engine::TimerPtr _timer;
    bool isInit = false;
    int32_t _next = 0;
    std::optional<std::string> _textMiniAd;
    std::shared_ptr<engine::Bitmap> newAD;
    std::shared_ptr<engine::Bitmap> lastAD;

    void initAD();
    void firstTime();
    void TimerListener(engine::Event& tick);
    void SetImage(int32_t i);
    void MiniAd_MouseClickHandler(engine::Event& click);
    void deleteG(engine::Event& removed);

    static constexpr double kPictureWidth = 254;
    static constexpr double kPictureHeight = 194;

private:
    void onFirstFrame();
    void startTimer(int32_t delaySeconds);
    // The panel, read anew at every step; nullptr before the root has made it.
    static BigAdContainerHolder_133* panel();
    engine::DisplayObjectPtr part(const std::string& childName) const;
    void show(bool shown);
};
