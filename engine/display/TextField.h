#pragma once
#include <cstdint>
#include <string>

#include "engine/display/DisplayObject.h"

namespace engine {

struct TextFormat {
    std::string font = "DejaVu Sans";
    double size = 20;
    uint32_t color = 0xFFFFFF;
    bool bold = false;
    enum class Align { Left, Center, Right } align = Align::Left;
    // Outline around the glyphs (0: none), for text over busy art.
    double outline = 0;
    uint32_t outlineColor = 0x000000;
};

// A text box of fixed size; the text is laid out inside it (one line unless multiline).
class TextField : public DisplayObject {
public:
    TextField() { mouseEnabled = false; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    TextFormat format;
    double boxWidth = 100;
    double boxHeight = 24;
    bool multiline = false;

    Rect localBounds() const override { return Rect::of(0, 0, boxWidth, boxHeight); }

private:
    std::string text_;
};

}  // namespace engine
