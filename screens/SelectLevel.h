#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/Carousel.h"

class levelBtn_30;

// The level selection: four zones of six level buttons on the strip, one zone in view. The
// buttons of the unlocked levels are open and start their level when pressed, at once, even
// while the strip moves; the current level's number has a colour of its own. The art holds,
// besides the carousel's parts, the zones `zone1`..`zone4` 600 apart, each with `anim` holding
// `level1`..`level6`.
class SelectLevel : public Carousel {
public:
    static const CarouselSpec kSpec;
    static constexpr int32_t kSlots = 6;
    static constexpr uint32_t kCurrentColour = 0x3A4853;

    SelectLevel();

    void onFirstFrame();
    void modifyLevels();
    void showZone(int32_t zone, int32_t dir);
    void buttonClicked(engine::Event& e);
    void deleteG(engine::Event& e) override;

    // The button of slot `slot` in zone `zone`, or null when the art lacks it.
    std::shared_ptr<levelBtn_30> levelButton(int32_t zone, int32_t slot) const;

    int32_t totalZone = 4;
    int32_t currentZone = 1;

protected:
    int32_t& pageInView() override { return currentZone; }
    int32_t pageCount() const override { return totalZone; }
    void showStep(int32_t dir) override { showZone(currentZone, dir); }

private:
    int32_t zoneAtOpening() const;
    void openButton(const std::shared_ptr<levelBtn_30>& button, int32_t level);

    std::vector<std::shared_ptr<levelBtn_30>> opened_;
};
