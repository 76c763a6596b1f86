#pragma once
#include <cstdint>
#include <vector>

// The rolls of a drive. A roll starts when the cabin lands on the ground (a life lost) and ends
// once the cabin has stayed off it for a second, or with the run. Each new cabin contact in a
// roll costs another life; the recovery kick comes when the cabin has lain on one piece of
// ground for half a second.
class RollWatch {
public:
    struct Summary {
        int32_t rolls = 0;
        int32_t kicked = 0;              // rolls in which the recovery kick came
        std::vector<int32_t> livesLost;  // per roll
        void add(const Summary& other);
        double medianLives() const;
        // The share of rolls that cost at most `lives`, 0..1.
        double shareAtMost(int32_t lives) const;
    };
    static constexpr int64_t kOffForEnd = 30;

    // One frame of the run: the truck's lives, whether the cabin touches the ground, and the
    // recovery counter on the chassis (the kick comes as it reaches 0).
    void frame(double life, bool cabinDown, double recoveryLeft);
    // The run ended (a wreck, the finish or the clock): a roll under way ends with it.
    void endRun();
    const Summary& summary() const { return summary_; }

private:
    void endRoll();

    Summary summary_;
    bool rolling_ = false;
    bool kicked_ = false;
    double lifeAtStart_ = 0;
    double life_ = 0;
    double lastRecovery_ = 0;
    int64_t offFrames_ = 0;
    bool started_ = false;
};
