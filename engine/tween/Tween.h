#pragma once
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/tween/Easing.h"

namespace engine {

// Eased animation of one property of one display object over a time in seconds of clock time.
// Tweens step once a frame, in the order they were started, so when several run on one
// property the one started last sets the value. When it reaches its end it sends "complete"
// (the motion-finish event) once.
class Tween : public EventDispatcher, public std::enable_shared_from_this<Tween> {
public:
    static std::shared_ptr<Tween> start(DisplayObjectPtr target, const std::string& property,
                                        EasingFn easing, double begin, double finish,
                                        double durationSeconds);
    ~Tween() override;

    void stop();
    bool running() const { return running_; }
    double position() const { return position_; }
    const std::string& property() const { return property_; }
    const DisplayObjectPtr& target() const { return target_; }

    static void stepAll(int64_t nowMs);
    static void stopAll();
    static size_t activeCount();

    // Property access by name: x, y, scaleX, scaleY, rotation, alpha, width, height.
    static void setProperty(DisplayObject& obj, const std::string& property, double value);
    static double getProperty(const DisplayObject& obj, const std::string& property);

private:
    Tween() = default;
    void step(int64_t nowMs);

    DisplayObjectPtr target_;
    std::string property_;
    EasingFn easing_;
    double begin_ = 0, change_ = 0, durationMs_ = 0, position_ = 0;
    int64_t startMs_ = 0;
    bool running_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace engine
