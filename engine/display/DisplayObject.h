#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/display/EventDispatcher.h"
#include "engine/display/Geometry.h"

namespace engine {

class Container;
class Stage;

// A node of the display list. Position, scale, rotation, visibility and alpha are plain fields
// the game sets as it goes; rotation goes through a setter because it reads back reduced into
// -180..180 degrees.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    std::string name;
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double alpha = 1;
    bool visible = true;
    bool mouseEnabled = true;
    bool buttonMode = false;     // shows a hand cursor over it
    bool cacheAsBitmap = false;  // the renderer may keep it as pixels while it does not change

    // Held down by a touch or the mouse with the pointer still on it (the input keeps it); a
    // button (buttonMode) draws pressed meanwhile.
    bool pressed() const { return pressed_; }
    void setPressed(bool on);

    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    Container* parent() const { return parent_; }
    Stage* stage() const;
    bool onStage() const { return stage() != nullptr; }

    // Transform from this object's space into its parent's, and into the stage's.
    Matrix transform() const;
    Matrix concatenatedMatrix() const;
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Bounds of the content in this object's own space (children included).
    virtual Rect localBounds() const { return {}; }
    // Bounds in the space of `space` (nullptr: the stage); the parent's space by default.
    Rect getBounds(const DisplayObject* space) const;
    Rect boundsInParent() const;

    // Width and height of the bounds in the parent. Setting one scales the object (and all it
    // holds) so that its bounds measure that much; an object with no size stays as it is.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);

    // Whether the point (stage coordinates) falls on drawn content of this object.
    virtual bool hitsContent(Point stagePoint) const;

    // Dynamic properties the game hangs on clips: "nos", "hit", "finished", "onback"...
    bool hasProp(const std::string& key) const { return props_.count(key) > 0; }
    double prop(const std::string& key, double fallback = 0) const;
    void setProp(const std::string& key, double value) { props_[key] = value; }
    void clearProp(const std::string& key) { props_.erase(key); }

    // Counter bumped by anything that changes how this object draws (not by moves); caches
    // compare it.
    uint64_t contentVersion() const { return contentVersion_; }
    void touchContent() { ++contentVersion_; }

    // Sends the event along the path target -> ancestors (when it bubbles). Every object on the
    // path is kept alive for the whole dispatch, even if a handler takes it off the display.
    bool dispatchEvent(Event& event) override;

protected:
    void listenersChanged(const std::string& type) override;

private:
    friend class Container;
    Container* parent_ = nullptr;
    double rotation_ = 0;
    bool pressed_ = false;
    std::unordered_map<std::string, double> props_;
    uint64_t contentVersion_ = 0;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace engine
