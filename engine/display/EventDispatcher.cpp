/*
 * Keeps the listeners of all types in one list ordered by priority and runs those that match an
 * event. Entries are shared, so a dispatch in progress can hold one after the list has dropped it,
 * and the entry's removed flag tells it to skip that one. Adding and removing change the list
 * first and then call listenersChanged, so an override sees the new state.
 */
#include "engine/display/EventDispatcher.h"

#include <algorithm>

namespace engine {

EventDispatcher::~EventDispatcher() {
    // A handler may destroy this object during a dispatch; the marks keep the listeners left in
    // the snapshot from running.
    for (auto& e : entries_) e->removed = true;
}

void EventDispatcher::addEventListener(const std::string& type, const std::string& key,
                                       Handler handler, int32_t priority) {
    // The first handler and priority stay; to replace them, remove the key first.
    if (hasListener(type, key)) return;
    auto entry = std::make_shared<Entry>(Entry{type, key, std::move(handler), priority, false});
    // Higher priority first; equal priorities in the order they were added.
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e->priority < priority; });
    // With priorities 5 and 0 in the list, a 3 goes between them and another 0 goes to the end.
    entries_.insert(at, std::move(entry));
    listenersChanged(type);
}

void EventDispatcher::removeEventListener(const std::string& type, const std::string& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e->type == type && e->key == key; });
    if (it == entries_.end()) return;
    (*it)->removed = true;
    entries_.erase(it);
    listenersChanged(type);
}

void EventDispatcher::removeAllListeners() {
    std::vector<std::string> types;
    for (auto& e : entries_) {
        e->removed = true;
        types.push_back(e->type);
    }
    // Cleared before the calls below, so an override that asks hasEventListener gets false for
    // each type.
    entries_.clear();
    for (auto& t : types) listenersChanged(t);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listenerCount(type) > 0;
}

bool EventDispatcher::hasListener(const std::string& type, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->type == type && e->key == key; });
}

size_t EventDispatcher::listenerCount(const std::string& type) const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [&](const auto& e) { return e->type == type; }));
}

bool EventDispatcher::dispatchEvent(Event& event) {
    if (!event.target) event.target = this;
    // Serves this object alone, even for a bubbling event; DisplayObject overrides this to walk
    // its ancestors.
    event.currentTarget = this;
    invokeListeners(event);
    return !event.defaultPrevented;
}

void EventDispatcher::invokeListeners(Event& event) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (auto& e : entries_)
        if (e->type == event.type) snapshot.push_back(e);
    for (auto& e : snapshot) {
        if (e->removed) continue;
        // Copy the handler: a listener may remove itself (and its captures) while it runs.
        Handler h = e->handler;
        h(event);
        if (event.immediateStopped) break;
    }
}

}  // namespace engine
