#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ChannelPool;

// One play of a sound: what Sound::play returns. It stays valid after the sound has ended;
// it then reports not playing, keeps the position it ended at and ignores stop().
class SoundChannel {
public:
    // What was asked for when the play started; times in milliseconds.
    struct Start {
        std::string symbol;
        double length;
        double offset;
        int32_t loops;
        double volume;
        double startedAt;
    };

    SoundChannel(std::weak_ptr<ChannelPool> pool, int32_t channel, Start start);

    // Milliseconds into the sound. A repeat starts again from the start offset.
    double position() const;
    // Ends the play at once. No completion follows.
    void stop();
    double volume() const { return volume_; }
    void setVolume(double volume);
    bool playing() const { return channel_ >= 0; }
    const std::string& symbol() const { return start_.symbol; }
    // Called once, from SoundSystem::poll(), when the play ends by itself (the last repeat
    // done); never after stop() or stop-all. Replaces any earlier handler; an empty one
    // unhooks it.
    void onComplete(std::function<void()> handler);

private:
    friend class ChannelPool;

    double positionAt(double now) const;
    // The pool has released the channel: the play is over.
    void ended(double position);
    std::function<void()> takeCompletion();

    std::weak_ptr<ChannelPool> pool_;
    int32_t channel_;
    Start start_;
    double volume_;
    double endPosition_ = 0;
    std::function<void()> onComplete_;
};

}  // namespace engine
