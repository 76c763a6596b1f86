#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the player sees of the bot's winning drives on screens of four shapes (4:3, 16:9, 20:9
// and 5:4): every level with every truck, each frame measured by ViewCheck. Printed as one
// table a screen, then the finish gates' banners and the trucks standing on their tails.
class ViewSurvey {
public:
    struct Screen {
        const char* name;
        int32_t width, height;
    };
    static const std::vector<Screen>& screens();
    // The frames of the end delay after the finish that show before the results.
    static constexpr int64_t kRunOutFrames = 29;

    static void print(int32_t workers);
};
