#pragma once
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

// A display object with children, bottom (index 0) to top.
class Container : public DisplayObject {
public:
    ~Container() override;

    bool mouseChildren = true;  // false: its children take no clicks; it takes theirs

    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int32_t index);
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChildAt(int32_t index);
    void removeChildren();

    int32_t numChildren() const { return int32_t(children_.size()); }
    DisplayObjectPtr getChildAt(int32_t index) const;
    DisplayObjectPtr getChildByName(const std::string& name) const;
    int32_t getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int32_t index);
    bool contains(const DisplayObject* obj) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    // Typed lookup of a named child: clip->child<MovieClip>("bar").
    template <class T>
    std::shared_ptr<T> child(const std::string& childName) const {
        return std::dynamic_pointer_cast<T>(getChildByName(childName));
    }

    Rect localBounds() const override;

    // Topmost object under a stage point that takes clicks: visible, mouse-enabled, with every
    // ancestor visible. Drawn content that is not interactive (shapes, bitmaps) counts for the
    // nearest container above it.
    // With mouseChildren false the container itself is the target of a press on any of its
    // visible content.
    DisplayObject* hitTarget(Point stagePoint);
    // Whether any visible content below it lies under the stage point, mouse flags aside.
    bool drawsAt(Point stagePoint) const;

protected:
    // Called after a child joins or leaves, for clips that track their own children.
    virtual void childrenChanged() {}

private:
    void attach(const DisplayObjectPtr& child, int32_t index);
    std::vector<DisplayObjectPtr> children_;
};

// The object found by instance names joined with dots below `root` ("TitleScreen.playTitle").
DisplayObject* findByPath(DisplayObject& root, const std::string& dottedPath);

void sendAddedToStage(DisplayObject& obj);
void sendRemovedFromStage(DisplayObject& obj);

}  // namespace engine
