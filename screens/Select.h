#pragma once
#include <cstdint>
#include <memory>

#include "root/TruckTable.h"
#include "screens/Carousel.h"

class GameRoot;

// The truck selection: the five trucks on the strip, one in view. An unlocked truck that comes
// into view is the chosen one (`currentCar`) at once; a locked one shows the padlock with the
// level that unlocks it and changes nothing. The art holds, besides the carousel's parts, the
// trucks `truck0`..`truck4` 350 apart (truck i shows itself on frame i + 1) and the padlock
// `lacat` with its text `level`.
class Select : public Carousel {
public:
    static const CarouselSpec kSpec;

    Select();

    void onFirstFrame();
    void modifyTrucks();
    void showCars(int32_t dir);

    int32_t totalCars = TruckTable::kCount;
    int32_t visibleCar = 0;
    std::shared_ptr<engine::MovieClip> lacat;

protected:
    int32_t& pageInView() override { return visibleCar; }
    int32_t pageCount() const override { return totalCars; }
    void showStep(int32_t dir) override { showCars(dir); }
    void stepped() override;

private:
    int32_t truckAtOpening() const;
    bool unlocked(int32_t truck) const;
    void showPadlock();
};
