/*
 * Steps clips from frame to frame, brings their timeline children into line and queues their frame
 * scripts. After construction, a frame change goes through enterFrame, which updates the children
 * at once but only marks the script as due; drainScripts, or runDueScript for a single clip, runs
 * it later. Playing clips and clips with a due script are registered in two process-wide
 * collections of raw pointers, so the flags playing_ and pending_ must match membership there for
 * the destructor to remove the right entries.
 */
#include "engine/display/MovieClip.h"

#include <algorithm>

namespace engine {

namespace {
// Never destroyed, either of them: clips held by class-wide pointers outlive the other statics
// at exit.
// The playing clips by when they were made: a frame steps only these, not every clip there is.
std::map<uint64_t, MovieClip*>& playingClips() {
    static auto* clips = new std::map<uint64_t, MovieClip*>();
    return *clips;
}
uint64_t gClipsMade = 0;
// A list, not a vector: a clip keeps its place in it, so leaving is one step, not a search.
std::list<MovieClip*>& pendingScripts() {
    static auto* pending = new std::list<MovieClip*>();
    return *pending;
}
}  // namespace

MovieClip::MovieClip(int32_t totalFrames)
    : totalFrames_(std::max(1, totalFrames)), serial_(++gClipsMade) {
    // Frame 1 is queued without looking for a script, because scripts can only be added after
    // construction; runPending does the lookup when the queue is drained.
    markScriptPending();
    pendingScriptFrame_ = 1;
}

MovieClip::~MovieClip() {
    if (playing_) playingClips().erase(serial_);
    if (pending_) pendingScripts().erase(inPending_);
}

void MovieClip::setTotalFrames(int32_t n) {
    totalFrames_ = std::max(1, n);
    if (currentFrame_ > totalFrames_) enterFrame(totalFrames_);
}

void MovieClip::markScriptPending() {
    // A clip has at most one queue entry. Reaching another scripted frame before the drain only
    // replaces pendingScriptFrame_, so the latest frame wins and the clip keeps its place.
    if (pending_) return;
    inPending_ = pendingScripts().insert(pendingScripts().end(), this);
    pending_ = true;
}

void MovieClip::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    if (playing)
        playingClips().emplace(serial_, this);
    else
        playingClips().erase(serial_);
}

void MovieClip::gotoAndStop(int32_t frame) {
    setPlaying(false);
    enterFrame(frame);
}

void MovieClip::gotoAndPlay(int32_t frame) {
    enterFrame(frame);
    play();
}

void MovieClip::enterFrame(int32_t frame) {
    // Out-of-range frames are clamped, so prevFrame on frame 1 asks for 0 and stays on 1. Going to
    // the current frame then does nothing and does not queue its script again.
    frame = std::clamp(frame, 1, totalFrames_);
    if (frame == currentFrame_) return;
    currentFrame_ = frame;
    applyTimeline();
    touchContent();
    if (scripts_.count(frame)) {
        pendingScriptFrame_ = frame;
        markScriptPending();
    }
}

void MovieClip::advance() {
    if (!playing_ || totalFrames_ <= 1) return;
    // Covers a non-looping clip set playing while already on its last frame: it stops without
    // stepping. The check after enterFrame stops a clip in the same step that brings it there,
    // such as 2 to 3 of 3.
    if (currentFrame_ >= totalFrames_ && !loop) return setPlaying(false);
    enterFrame(currentFrame_ >= totalFrames_ ? 1 : currentFrame_ + 1);
    if (currentFrame_ >= totalFrames_ && !loop) setPlaying(false);
}

void MovieClip::addFrameScript(int32_t frame, std::function<void()> script) {
    scripts_[frame] = std::move(script);
}

void MovieClip::addTimelineChild(DisplayObjectPtr child, int32_t first, int32_t last, int32_t depth,
                                 std::vector<TimelineKey> keys) {
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    timeline_.push_back(Placed{std::move(child), first, last, depth, std::move(keys)});
    // The stable sort keeps children of equal depth in the order they were added, the later one
    // above. placeChild relies on this order.
    std::stable_sort(timeline_.begin(), timeline_.end(),
                     [](auto& a, auto& b) { return a.depth < b.depth; });
    applyTimeline();
}

void MovieClip::applyTimeline() {
    for (auto& p : timeline_) {
        bool shown = currentFrame_ >= p.first && currentFrame_ <= p.last;
        // Presence is read from the parent, so a child that code took off this clip is placed
        // again at the next frame change that shows it.
        bool present = p.obj->parent() == this;
        if (shown && !present) placeChild(p);
        if (!shown && present) removeChild(p.obj.get());
        if (shown && !p.keys.empty()) applyKeys(*p.obj, p.keys, currentFrame_);
    }
}

void MovieClip::placeChild(const Placed& p) {
    // Below the first timeline child that sits deeper-above and is present; code-added
    // children stay above the timeline.
    int32_t index = 0;
    // Example: with depths 1 and 9 present at indices 0 and 1, placing depth 5 gives index 1 and
    // goes between them. The address test needs p to be an element of timeline_, not a copy.
    for (auto& other : timeline_) {
        if (&other == &p) break;
        if (other.obj->parent() == this)
            index = std::max(index, getChildIndex(other.obj.get()) + 1);
    }
    addChildAt(p.obj, index);
}

void MovieClip::applyKeys(DisplayObject& obj, const std::vector<TimelineKey>& keys, int32_t frame) {
    // Finds the last key at or before the frame (a) and the first at or after it (b); keys must be
    // sorted and not empty. With keys at frames 1 and 11, frame 6 gives t = 5/10, so x from 0 to
    // 100 becomes 50. Before the first key or after the last, both point to that key and its
    // values hold.
    const TimelineKey* a = &keys.front();
    const TimelineKey* b = a;
    for (auto& k : keys) {
        if (k.frame <= frame) a = &k;
        if (k.frame >= frame) {
            b = &k;
            break;
        }
        b = &k;
    }
    double t = (b->frame == a->frame) ? 0 : double(frame - a->frame) / double(b->frame - a->frame);
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](double u, double v) { return u + (v - u) * t; };
    obj.x = mix(a->x, b->x);
    obj.y = mix(a->y, b->y);
    obj.scaleX = mix(a->scaleX, b->scaleX);
    obj.scaleY = mix(a->scaleY, b->scaleY);
    obj.setRotation(mix(a->rotation, b->rotation));
    obj.alpha = mix(a->alpha, b->alpha);
}

void MovieClip::drainScripts() {
    auto& p = pendingScripts();
    while (!p.empty()) {
        MovieClip* clip = p.front();
        // The entry is removed and the flag cleared before the script runs, so the script can
        // queue its own clip again.
        p.pop_front();
        clip->pending_ = false;
        auto keep = std::static_pointer_cast<MovieClip>(clip->weak_from_this().lock());
        if (keep) clip->runPending();
    }
}

void MovieClip::runPending() {
    int32_t frame = pendingScriptFrame_;
    pendingScriptFrame_ = 0;
    auto it = scripts_.find(frame);
    if (it == scripts_.end() || frame != currentFrame_) return;
    // Runs a copy, so a script that replaces itself through addFrameScript does not destroy the
    // function being executed.
    auto script = it->second;
    script();
}

void MovieClip::runDueScript() {
    if (!pending_) return;
    pendingScripts().erase(inPending_);
    pending_ = false;
    auto keep = weak_from_this().lock();
    runPending();
}

void MovieClip::advanceAll() {
    // Works from a snapshot of weak pointers, because a step can stop clips, which erases them
    // from the map, or destroy them. Clips that start playing during the pass wait for the next
    // one.
    std::vector<std::weak_ptr<DisplayObject>> playing;
    playing.reserve(playingClips().size());
    for (const auto& [serial, c] : playingClips()) playing.push_back(c->weak_from_this());
    for (auto& w : playing)
        if (auto c = std::static_pointer_cast<MovieClip>(w.lock())) c->advance();
}

}  // namespace engine
