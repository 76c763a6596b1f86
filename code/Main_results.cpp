// The end of a run that timed out or reached the finish: the results screen over the stopped
// level, the win's bookkeeping, and the star count-up into a rating of up to three stars.
#include <cmath>
#include <cstdint>

#include "code/Main.h"
#include "engine/ads/AdNetwork.h"
#include "engine/display/TextField.h"
#include "engine/sound/Sound.h"
#include "engine/time/Timer.h"
#include "promo/AddCoins.h"

namespace {
// The report's score: the whole seconds left on the countdown plus 100 a star, never below 0.
int32_t scoreOf(double gameTimeMs, double stars) {
    // The fraction is dropped only after the sum: 42500 ms left and 7 stars give 42.5 + 700 =
    // 742.5, reported as 742.
    const double score = gameTimeMs / 1000 + 100 * stars;
    // Written as a negated comparison so that NaN, which runStars gives without a run, also ends
    // as 0.
    if (!(score > 0)) return 0;
    // Casting a double beyond the int32_t range is undefined behaviour, so large scores are capped
    // before the cast.
    return score >= 2147483647.0 ? INT32_MAX : int32_t(score);
}

const std::string kCountUp = "updateTextFields";
const std::string kCountUpEnd = "updateTextFieldsComplete";
const std::string kPop = "updateTextFields2";
const std::string kPopEnd = "updateTextFieldsComplete2";

}  // namespace

void Main::showResults() {
    switchMusic(true);
    dieTime = 0;
    pauseTimer();
    // Passing false keeps the children on display, so the results screen lies over the level. run_
    // survives too, and its stars are still read below.
    resetLevel(false);
    if (result == "win") {
        bookWin();
        startStarCountUp();
        // Saved after bookWin, which may have changed currentLevel, selectableLevel and done.
        Save();
    } else {
        lostScreen = addStage("Lost");
        results = "lostScreen";
    }
    adInterstitialStep();
}

void Main::bookWin() {
    // The report and the time used both depend on currentLevel, so they are worked out before the
    // branch below can set it back to 1.
    if (sendHighScore)
        AddCoins::sendMessagetoURL(currentLevel, scoreOf(gameTime, runStars()), HIGHSCORE_ID);
    const std::string used = convertToHHMMSS(timeUsed(), true);
    // Only the first win of the last level gets the congratulations; with done set, later wins of
    // it take the ordinary win screen.
    if (currentLevel == totalLevels && !done) {
        congraScreen = addStage("Congratulations");
        setText(congraScreen, "time", used);
        results = "congraScreen";
        currentLevel = 1;
        done = true;
        return;
    }
    winScreen = addStage("Win");
    setText(winScreen, "time", used);
    // Only a win on the highest open level opens another: with selectableLevel 4, winning level 4
    // makes it 5, while winning level 2 changes nothing.
    if (currentLevel == selectableLevel && selectableLevel < totalLevels) selectableLevel += 1;
    results = "winScreen";
}

// NaN fails every ordered comparison, so the count-up's checks stop without needing a test for a
// missing run.
double Main::runStars() const { return run_ ? run_->stars : NaN; }

double Main::timeUsed() const {
    const double level = currentLevel;
    if (!(level >= 1 && level <= double(levelDuration.size()))) return 0;
    // Levels count from 1 and the table from 0: level 3 reads entry 2. A limit of 90000 with 30000
    // left gives 60000 used.
    return levelDuration[size_t(level) - 1] - gameTime;
}

std::shared_ptr<engine::MovieClip> Main::resultsScreen() const {
    if (results == "winScreen") return winScreen;
    if (results == "congraScreen") return congraScreen;
    if (results == "lostScreen") return lostScreen;
    return nullptr;
}

// ---------------------------------------------------------------- the star count-up

void Main::startStarCountUp() {
    starsNr = 0;
    totalStars = 0;
    const double stars = runStars();
    if (!(stars > 0)) return;
    // One tick per star, spaced so that starsMax of them take about 600 ms: a starsMax of 12 gives
    // 50 ms a tick.
    score_timer = engine::Timer::create(std::round(600 / starsMax), int32_t(stars));
    score_timer->addEventListener(engine::EventType::TIMER, kCountUp,
                                  [this](engine::Event&) { updateTextFields(); });
    score_timer->addEventListener(engine::EventType::TIMER_COMPLETE, kCountUpEnd,
                                  [this](engine::Event&) { updateTextFieldsComplete(); });
    score_timer->start();
}

void Main::updateTextFields() {
    starsNr += 1;
    if (!(starsNr <= runStars())) return;
    // The highest threshold comes first, since a count that passes it passes the others too. With
    // a starsMax of 12 the floors are 10, 8 and 6, so 7 stars rate one and 9 rate two.
    if (starsNr >= std::floor(starsMax * 0.86))
        totalStars = 3;
    else if (starsNr >= std::floor(starsMax * 0.667))
        totalStars = 2;
    else if (starsNr >= std::floor(starsMax * 0.5))
        totalStars = 1;
    setText(resultsScreen(), "stars", std::to_string(int64_t(starsNr)));
}

void Main::updateTextFieldsComplete() {
    // The first star pops at once and the timer brings the rest: a rating of 3 makes two ticks,
    // 400 ms apart, for stars 2 and 3.
    if (totalStars > 0) popStar(1);
    if (totalStars > 1) {
        st = 2;
        star_timer = engine::Timer::create(400, totalStars - 1);
        star_timer->addEventListener(engine::EventType::TIMER, kPop,
                                     [this](engine::Event&) { updateTextFields2(); });
        star_timer->addEventListener(engine::EventType::TIMER_COMPLETE, kPopEnd,
                                     [this](engine::Event&) { updateTextFieldsComplete2(); });
        star_timer->start();
    }
    if (score_timer) {
        score_timer->removeEventListener(engine::EventType::TIMER, kCountUp);
        score_timer->removeEventListener(engine::EventType::TIMER_COMPLETE, kCountUpEnd);
    }
}

void Main::updateTextFields2() {
    popStar(st);
    st += 1;
}

void Main::updateTextFieldsComplete2() {
    if (!star_timer) return;
    star_timer->removeEventListener(engine::EventType::TIMER, kPop);
    star_timer->removeEventListener(engine::EventType::TIMER_COMPLETE, kPopEnd);
}

void Main::popStar(int32_t n) {
    if (auto screen = resultsScreen())
        if (auto star = screen->child<engine::MovieClip>("star" + std::to_string(n)))
            star->gotoAndPlay(2);
    if (soundOn && starsSnd) winCh = starsSnd->play(0, 0, game::kStarsVolume);
}

// ---------------------------------------------------------------- the interstitial step

void Main::adInterstitialStep() {
    if (!adNetwork || !adNetwork->isSupported()) return;
    // With no advert ready this call only asks for a load, leaving the showing to a later call.
    if (adNetwork->isInterstitialReady())
        adNetwork->showInterstitial();
    else
        adNetwork->loadInterstitial();
}
