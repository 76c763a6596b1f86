#pragma once
#include <functional>
#include <list>
#include <map>
#include <vector>

#include "engine/display/Container.h"

namespace engine {

// One keyed state of a timeline child; between two keys the fields are interpolated.
struct TimelineKey {
    int32_t frame = 1;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
};

// A container with numbered frames, 1 to totalFrames. Children placed on the timeline are on
// the display list only on their frames; children the code adds stay until removed.
// Frame scripts run after the step that brought the clip to the frame has returned: never
// inside a constructor, a goto call or an event handler, but when the app drains the queue.
class MovieClip : public Container {
public:
    explicit MovieClip(int32_t totalFrames = 1);
    ~MovieClip() override;
    // A copy would share the original's places in the class-wide lists.
    MovieClip(const MovieClip&) = delete;
    MovieClip& operator=(const MovieClip&) = delete;

    int32_t currentFrame() const { return currentFrame_; }
    int32_t totalFrames() const { return totalFrames_; }
    void setTotalFrames(int32_t n);
    bool isPlaying() const { return playing_; }

    // A clip that does not loop stops when playing brings it to its last frame (an animation
    // that plays once and holds its end).
    bool loop = true;

    void play() { setPlaying(totalFrames_ > 1); }
    void stop() { setPlaying(false); }
    void gotoAndStop(int32_t frame);
    void gotoAndPlay(int32_t frame);
    void nextFrame() { gotoAndStop(currentFrame_ + 1); }
    void prevFrame() { gotoAndStop(currentFrame_ - 1); }

    void addFrameScript(int32_t frame, std::function<void()> script);
    // Runs the script of the frame this clip was just sent to now instead of at the next
    // drain: for a parent that moves a child's playhead inside its own script and then sets what
    // the child's script sets, so that the parent's values stay. Nothing when none is due.
    void runDueScript();

    // Called by the library once a symbol made as this class has all its frames and children.
    virtual void constructed() {}

    // Adds a child shown on frames first..last (inclusive), at a depth among the timeline's
    // children (higher above). Keys, if any, animate its transform over those frames.
    void addTimelineChild(DisplayObjectPtr child, int32_t first, int32_t last, int32_t depth,
                          std::vector<TimelineKey> keys = {});

    // Moves a playing clip on by one frame (wrapping at the end, or stopping there when it does
    // not loop). Called once a frame by the app.
    void advance();

    // Runs every pending frame script, including those of clips the scripts create.
    static void drainScripts();
    // Moves every playing clip on by one frame.
    static void advanceAll();

private:
    struct Placed {
        DisplayObjectPtr obj;
        int32_t first, last, depth;
        std::vector<TimelineKey> keys;
    };
    void enterFrame(int32_t frame);
    void applyTimeline();
    void placeChild(const Placed& p);
    static void applyKeys(DisplayObject& obj, const std::vector<TimelineKey>& keys, int32_t frame);
    void markScriptPending();
    void setPlaying(bool playing);
    void runPending();

    int32_t totalFrames_ = 1;
    int32_t currentFrame_ = 1;
    bool playing_ = false;
    int32_t pendingScriptFrame_ = 0;
    // The clip's place among the playing clips, which advance in the order they were made.
    uint64_t serial_;
    // Its place in the class-wide list of clips with a script due, kept so that destroying a
    // clip costs the same however many have one.
    std::list<MovieClip*>::iterator inPending_;
    bool pending_ = false;
    std::map<int32_t, std::function<void()>> scripts_;
    std::vector<Placed> timeline_;
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace engine
