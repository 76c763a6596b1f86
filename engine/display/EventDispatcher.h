#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Event.h"

namespace engine {

// Listeners by event type. A listener is known by a key its owner picks (for example
// "buttonClick"), so adding the same key twice keeps one listener, as the game expects, and
// the owner can take it off again by that key.
class EventDispatcher {
public:
    using Handler = std::function<void(Event&)>;

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    void addEventListener(const std::string& type, const std::string& key, Handler handler,
                          int32_t priority = 0);
    void removeEventListener(const std::string& type, const std::string& key);
    void removeAllListeners();
    bool hasEventListener(const std::string& type) const;
    bool hasListener(const std::string& type, const std::string& key) const;
    size_t listenerCount(const std::string& type) const;

    // Sends the event to this object and, if it bubbles, to its ancestors.
    // Returns false when a listener called preventDefault.
    virtual bool dispatchEvent(Event& event);

protected:
    // Runs this object's listeners of the event's type (a snapshot: listeners removed during
    // the dispatch are not called, listeners added are not called until the next one).
    void invokeListeners(Event& event);
    virtual void listenersChanged(const std::string& type) {}

private:
    struct Entry {
        std::string type;
        std::string key;
        Handler handler;
        int32_t priority = 0;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
