/*
 * Keeps an ordered list of children and, in each child, a plain pointer back to its parent;
 * attaching, removing and destroying must change both sides together. Adding an object that sits
 * elsewhere first removes it there, so it has one parent at a time. When the container is on the
 * stage, the whole subtree is told after it joins and before it leaves. Handlers run in the middle
 * of these steps and may change the tree, so positions are looked up again afterwards. Hit tests
 * walk the same list from the top child down.
 */
#include "engine/display/Container.h"

#include <algorithm>
#include <sstream>

namespace engine {

namespace {
// The event does not bubble; this recursion carries it down, parent before children. The copied
// list also holds the children alive while handlers run.
void sendToSubtree(DisplayObject& obj, const std::string& type) {
    Event e(type);
    obj.dispatchEvent(e);
    if (auto* c = dynamic_cast<Container*>(&obj)) {
        auto kids = c->children();  // a handler may change the list
        for (auto& k : kids) sendToSubtree(*k, type);
    }
}
}  // namespace

// An empty path gives `root` itself. A step fails when the object reached is no container or has
// no child of that name.
DisplayObject* findByPath(DisplayObject& root, const std::string& dottedPath) {
    DisplayObject* at = &root;
    std::stringstream parts(dottedPath);
    for (std::string name; std::getline(parts, name, '.');) {
        auto* c = dynamic_cast<Container*>(at);
        auto next = c ? c->getChildByName(name) : nullptr;
        if (!next) return nullptr;
        at = next.get();
    }
    return at;
}

void sendAddedToStage(DisplayObject& obj) { sendToSubtree(obj, EventType::ADDED_TO_STAGE); }
void sendRemovedFromStage(DisplayObject& obj) { sendToSubtree(obj, EventType::REMOVED_FROM_STAGE); }

Container::~Container() {
    // Children held elsewhere outlive the container and must not keep a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObjectPtr Container::addChild(DisplayObjectPtr child) {
    return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr Container::addChildAt(DisplayObjectPtr child, int32_t index) {
    if (!child || child.get() == this) return child;
    if (child->parent_ == this) {
        // The child already counts among the children, so the last place is numChildren() - 1:
        // with three children, addChild passes 3 and it becomes 2. This only reorders and sends no
        // stage events.
        setChildIndex(child.get(), std::min(index, numChildren() - 1));
        return child;
    }
    if (child->parent_) child->parent_->removeChild(child.get());
    // Clamped only now, because handlers run by the removal above may have changed this list.
    attach(child, std::clamp(index, 0, numChildren()));
    return child;
}

void Container::attach(const DisplayObjectPtr& child, int32_t index) {
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    childrenChanged();
    // Sent last, so that handlers find the parent, the list and stage() already in place.
    if (onStage()) sendAddedToStage(*child);
}

DisplayObjectPtr Container::removeChild(DisplayObject* child) {
    int32_t i = getChildIndex(child);
    return i < 0 ? nullptr : removeChildAt(i);
}

DisplayObjectPtr Container::removeChildAt(int32_t index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // This reference keeps the child alive through the handlers and the erase below.
    DisplayObjectPtr child = children_[size_t(index)];
    // The object hears it is leaving while it still stands on the display list.
    if (onStage()) sendRemovedFromStage(*child);
    int32_t now = getChildIndex(child.get());  // a handler may have moved it already
    if (now < 0) return child;
    children_.erase(children_.begin() + now);
    child->parent_ = nullptr;
    childrenChanged();
    return child;
}

void Container::removeChildren() {
    while (numChildren() > 0) removeChildAt(0);
}

DisplayObjectPtr Container::getChildAt(int32_t index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[size_t(index)];
}

DisplayObjectPtr Container::getChildByName(const std::string& childName) const {
    for (auto& c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

int32_t Container::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int32_t(i);
    return -1;
}

void Container::setChildIndex(DisplayObject* child, int32_t index) {
    int32_t from = getChildIndex(child);
    if (from < 0) return;
    DisplayObjectPtr keep = children_[size_t(from)];
    children_.erase(children_.begin() + from);
    // The index is the final place, measured with the child taken out: moving a to 2 in [a, b, c]
    // leaves [b, c], then gives [b, c, a].
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
    childrenChanged();
}

bool Container::contains(const DisplayObject* obj) const {
    // The walk starts at `obj` itself, so a container contains itself.
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}

Rect Container::localBounds() const {
    Rect r;
    // Hidden children count too; children without valid bounds add nothing.
    for (auto& c : children_) r = r.united(c->boundsInParent());
    return r;
}

DisplayObject* Container::hitTarget(Point stagePoint) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        DisplayObject* c = it->get();
        if (!c->visible) continue;
        if (auto* sub = dynamic_cast<Container*>(c)) {
            if (!sub->mouseChildren) {
                // A button takes every press on what it draws, whatever its parts would say.
                if (sub->mouseEnabled && sub->drawsAt(stagePoint)) return sub;
                continue;
            }
            // A null result lets the search go on to the siblings beneath, so a container with
            // nothing under the point does not block them.
            if (DisplayObject* hit = sub->hitTarget(stagePoint)) return hit;
            continue;
        }
        if (!c->hitsContent(stagePoint)) continue;
        // A leaf takes the click itself only if it listens for one; otherwise this container takes
        // it, and if its mouse is off the search goes on below.
        if (c->mouseEnabled && c->hasEventListener(EventType::CLICK)) return c;
        if (mouseEnabled) return this;
    }
    return nullptr;
}

bool Container::drawsAt(Point stagePoint) const {
    for (auto& c : children_) {
        if (!c->visible) continue;
        auto* sub = dynamic_cast<const Container*>(c.get());
        if (sub ? sub->drawsAt(stagePoint) : c->hitsContent(stagePoint)) return true;
    }
    return false;
}

}  // namespace engine
