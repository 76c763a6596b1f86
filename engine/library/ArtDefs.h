#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Graphics.h"
#include "engine/display/MovieClip.h"
#include "engine/display/TextField.h"

namespace engine {

struct ClipDef;

// One child placed in a clip, as read from the art files. Exactly one of its kinds applies.
struct NodeDef {
    enum class Kind { Symbol, Shape, Text, Clip };
    Kind kind = Kind::Clip;
    std::string name;
    std::string where;  // "file: symbol 'X' child 'a/b'", for messages

    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    bool cacheAsBitmap = false;
    bool buttonMode = false;
    std::optional<bool> mouseEnabled;
    std::optional<bool> mouseChildren;  // containers only: false makes the object take its
                                        // children's clicks itself
    std::map<std::string, double> props;

    int32_t first = 1;
    int32_t last = 0;  // 0: to the clip's last frame
    std::vector<TimelineKey> keys;

    // Symbol instance.
    std::string symbol;
    int32_t startFrame = 0;  // 0: as the symbol starts
    std::optional<bool> play;

    // Shape.
    Graphics graphics;

    // Text field.
    std::string text;
    TextFormat format;
    double boxWidth = 100, boxHeight = 24;
    bool multiline = false;

    // Inline clip.
    std::vector<ClipDef> clip;  // one element when kind is Clip (a vector: ClipDef is incomplete)
};

// The frames and children of a clip: a symbol, or a clip drawn inline inside another.
struct ClipDef {
    int32_t frames = 1;
    bool autoplay = false;
    bool loop = true;  // false: a playing clip stops on its last frame
    bool cacheAsBitmap = false;
    std::vector<NodeDef> children;
};

struct SymbolDef {
    std::string name;
    std::string file;
    ClipDef clip;
};

}  // namespace engine
