#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/Event.h"

// The camera's scroll request: how far the level container is to move this frame.
class ViewportScroll : public engine::Event {
public:
    static inline const std::string ON_SCROLL = "on_scroll";

    explicit ViewportScroll(std::string type, bool bubbles = false, int32_t x = 0, int32_t y = 0);

    std::unique_ptr<ViewportScroll> clone() const;
    std::string toString() const;

    int32_t x = 0;
    int32_t y = 0;
};
