/*
 * Drives each level with each truck on each screen shape, then prints what ViewCheck measured.
 * ForkPool hands back one text per job: driveJob() packs the figures with encode(), and decode()
 * unpacks them here for the tables. print() makes one table a screen and also gathers the figures
 * of all screens by drive, for the lists of banners, hidden marks, blades and tail stands. A
 * second pool of careless drives gives tail stands to set beside the bot's. Jobs, answers and
 * gathered figures share one index, level by level and truck by truck within a level.
 */
#include "tools/levelbot/ViewSurvey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "harness/GameHarness.h"
#include "root/TruckTable.h"
#include "tools/levelbot/ForkPool.h"
#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/LevelDrive.h"
#include "tools/levelbot/PlainDrive.h"
#include "tools/levelbot/SurveyReport.h"
#include "tools/levelbot/TailCheck.h"
#include "tools/levelbot/ViewCheck.h"

namespace {

constexpr int32_t kLevels = 18;
constexpr int32_t kTrucks = TruckTable::kCount;

std::string artFile() { return std::string(VM_ASSET_DIR) + "/library/levels.json"; }

// Three lines: the numbers, the hidden marks, the blades as pairs of x and lead. The marks and
// blades are split at spaces, so a mark's text must hold none. An empty list still gets its line,
// which keeps the next one in place. The stream writes six significant digits, so 123.45678 m
// travels as 123.457.
std::string encode(bool won, const ViewCheck::Figures& f) {
    std::ostringstream out;
    out << (won ? 1 : 0) << " " << f.frames << " " << f.truckCovered << " " << f.truckOff << " "
        << f.wheelUnderPedal << " " << f.finishTruckShown << " " << f.finishBanners << " " << f.saws
        << " " << f.sawLeadMin << " " << f.marks << " " << f.marksUnderHud << " "
        << f.runOutShownMin << " " << f.banners << " " << f.tailFrames << " " << f.tailDepth
        << "\n";
    for (const auto& h : f.hidden) out << h << " ";
    out << "\n";
    for (const auto& [x, lead] : f.sawLeads) out << x << " " << lead << " ";
    return out.str();
}

// Reads the numbers in the order encode() writes them, so a new figure has to go into both at the
// same place. The result is true only for a won drive whose numbers all parsed, but f is filled
// for a lost drive as well. An empty text gives false and leaves f at its defaults.
bool decode(const std::string& text, ViewCheck::Figures& f) {
    std::istringstream in(text);
    int32_t won = 0;
    in >> won >> f.frames >> f.truckCovered >> f.truckOff >> f.wheelUnderPedal >>
        f.finishTruckShown >> f.finishBanners >> f.saws >> f.sawLeadMin >> f.marks >>
        f.marksUnderHud >> f.runOutShownMin >> f.banners >> f.tailFrames >> f.tailDepth;
    const bool read = bool(in);
    std::string line;
    std::getline(in, line);  // the rest of the numbers' line
    std::getline(in, line);
    std::istringstream hidden(line);
    for (std::string h; hidden >> h;) f.hidden.push_back(h);
    std::getline(in, line);
    std::istringstream saws(line);
    for (double x, lead; saws >> x >> lead;) f.sawLeads.emplace_back(x, lead);
    return won != 0 && read;
}

std::string driveJob(size_t i, GameHarness& game) {
    // The index counts trucks fastest: with five trucks, job 7 is level 7 / 5 + 1 = 2 and truck 7
    // % 5 = 2. The tables find their answers by the same rule.
    const int32_t level = int32_t(i / kTrucks) + 1;
    const int32_t truck = int32_t(i % kTrucks);
    LevelDrive drive(game);
    drive.setFrameAlignment(3);
    drive.setRunOut(ViewSurvey::kRunOutFrames);
    ViewCheck check(game, level, artFile());
    // ViewCheck starts afresh at frame 0, so if the drive takes several attempts, the figures sent
    // back are those of the last one begun, not a sum.
    const auto r = drive.run(level, truck, SurveyReport::kBotAttempts,
                             [&check](int64_t frame, const DrivingBot&) { check.frame(frame); });
    return encode(r.won, check.figures());
}

// Careless drives of one level with one truck (those of the report), for the tail stands they
// make far more often than the bot: "frames depth".
std::string tailJob(size_t i, GameHarness& game) {
    const int32_t level = int32_t(i / kTrucks) + 1;
    const int32_t truck = int32_t(i % kTrucks);
    int64_t frames = 0;
    double depth = 0;
    for (int32_t n = 0; n < SurveyReport::kCarelessSeeds; ++n) {
        // Made anew for each seed. The scan is declared before the check that refers to it, so it
        // is destroyed after it.
        std::unique_ptr<GroundScan> ground;
        std::unique_ptr<TailCheck> tail;
        PlainDriver::Options o;
        o.tiltSeed = SurveyReport::carelessSeed(level, truck, n);
        PlainDrive(game).run(level, truck, o, 1, [&](int64_t frame) {
            // The world to scan is that of the run just begun, so both are built here. Later
            // frames rely on frame 0 having come first.
            if (frame == 0) {
                ground = std::make_unique<GroundScan>(game.run()->world());
                tail = std::make_unique<TailCheck>(game, *ground);
            }
            tail->frame();
        });
        // Still null if the drive never called back, and then there is nothing to add.
        if (!tail) continue;
        frames += tail->frames();
        // Frames add up over the seeds, while the depth is the worst of them.
        depth = std::max(depth, tail->depth());
    }
    return std::to_string(frames) + " " + std::to_string(depth);
}

double percent(int64_t part, int64_t whole) {
    // An empty whole gives 0 instead of a division by zero, as for a level where no drive was won.
    return whole ? 100.0 * double(part) / double(whole) : 0;
}

// One row: the level's five drives together.
struct Row {
    int32_t won = 0;
    ViewCheck::Figures sum;
    // The shares start at their highest, 1, so that any lower one replaces them. The lead starts
    // at -1, meaning no blade reached.
    double finishShownMin = 1, runOutMin = 1, sawLeadMin = -1;
    // A drive sees 0 or 1 banners, so 2 gives way to the first drive's count. A level without a
    // won drive keeps 2-0 and is counted as off the aim.
    int32_t bannersLeast = 2, bannersMost = 0;
    int32_t bannerLevelsOff = 0;  // in a total: levels whose drives saw other than one banner
};

// A screen's figures beside the aims, one line.
void printAims(const Row& total) {
    std::printf(
        "aims: the truck over a quarter under a pedal or the HUD %.2f%% of frames (0.2%% at most); "
        "frames with "
        "a wheel over half under a pedal %lld (0); the least of the truck in view at the "
        "finish %.0f%% (all); the least time a saw blade was in view before the truck "
        "reached it %.1f s (1 s); pick-ups and signs under the HUD %d (0); level 1's "
        "run-out in view %.0f%% (all); levels not showing one gate banner %d (0)\n",
        percent(total.sum.truckCovered, total.sum.frames),
        static_cast<long long>(total.sum.wheelUnderPedal), 100 * total.finishShownMin,
        std::max(0.0, total.sawLeadMin), total.sum.marksUnderHud, 100 * total.runOutMin,
        total.bannerLevelsOff);
}

// Takes in one won drive. Frame counts add up, so a row's percentages are over the frames of all
// its drives; shares and leads keep the worst.
void addTo(Row& row, const ViewCheck::Figures& f) {
    ++row.won;
    row.sum.frames += f.frames;
    row.sum.truckCovered += f.truckCovered;
    row.sum.truckOff += f.truckOff;
    row.sum.wheelUnderPedal += f.wheelUnderPedal;
    row.finishShownMin = std::min(row.finishShownMin, f.finishTruckShown);
    row.bannersLeast = std::min(row.bannersLeast, f.finishBanners);
    row.bannersMost = std::max(row.bannersMost, f.finishBanners);
    // The trucks meet the same blades on a level, so the largest count is kept; a sum would count
    // a blade once for each truck.
    row.sum.saws = std::max(row.sum.saws, f.saws);
    // A drive that reached no blade carries -1, which would win every minimum, so it is left out.
    if (f.sawLeadMin >= 0)
        row.sawLeadMin = row.sawLeadMin < 0 ? f.sawLeadMin : std::min(row.sawLeadMin, f.sawLeadMin);
    // Counted from the level's art as a drive starts, before the truck has any part in it, so the
    // last drive's number stands for the level.
    row.sum.marks = f.marks;
    row.sum.marksUnderHud = std::max(row.sum.marksUnderHud, f.marksUnderHud);
    row.runOutMin = std::min(row.runOutMin, f.runOutShownMin);
    row.sum.banners = f.banners;
}

void printScreen(const ViewSurvey::Screen& screen, const std::vector<std::string>& answers,
                 std::vector<ViewCheck::Figures>& all) {
    std::printf(
        "\n%s (%dx%d): %% of running frames; the finish: the least share of the truck in "
        "view as it crossed and the gate's banners in view then (fewest-most); saw blades: the "
        "least "
        "seconds one was in view before the truck reached it; pick-ups and signs seen "
        "under the head-up display; the run-out: the least share of the truck on the "
        "screen in the end delay\n",
        screen.name, screen.width, screen.height);
    std::printf(
        "level | truck >1/4 under | wheel >1/2 under | truck >1/4 off | finish: truck "
        "banner | saws lead s | marks under HUD | run-out\n");
    Row total;
    for (int32_t level = 1; level <= kLevels; ++level) {
        Row row;
        for (int32_t t = 0; t < kTrucks; ++t) {
            ViewCheck::Figures f;
            const size_t i = size_t((level - 1) * kTrucks + t);
            // Lost or unreadable drives stay out of the row. The row then has fewer wins than
            // trucks and ends with a note saying so.
            if (!decode(answers[i], f)) continue;
            addTo(row, f);
            all.push_back(f);
        }
        total.sum.frames += row.sum.frames;
        total.sum.truckCovered += row.sum.truckCovered;
        total.sum.truckOff += row.sum.truckOff;
        total.sum.wheelUnderPedal += row.sum.wheelUnderPedal;
        total.finishShownMin = std::min(total.finishShownMin, row.finishShownMin);
        if (row.sawLeadMin >= 0)
            total.sawLeadMin =
                total.sawLeadMin < 0 ? row.sawLeadMin : std::min(total.sawLeadMin, row.sawLeadMin);
        // Adds each level's worst drive, so two levels with 1 and 2 hidden marks make 3 however
        // many trucks missed them.
        total.sum.marksUnderHud += row.sum.marksUnderHud;
        if (row.bannersLeast != 1 || row.bannersMost != 1) ++total.bannerLevelsOff;
        // The aims line gives the run-out of level 1 alone, so the other levels do not lower the
        // total's figure.
        if (level == 1) total.runOutMin = row.runOutMin;
        char saws[24] = "-";
        if (row.sum.saws)
            std::snprintf(saws, sizeof saws, "%d %.1f", row.sum.saws,
                          std::max(0.0, row.sawLeadMin));
        char banners[16];
        std::snprintf(banners, sizeof banners, "%d-%d", row.bannersLeast, row.bannersMost);
        std::printf(
            "%5d | %15.2f%% | %15.2f%% | %13.2f%% | %12.0f%% %6s | %11s | %7d of %3d | "
            "%5.0f%%%s\n",
            level, percent(row.sum.truckCovered, row.sum.frames),
            percent(row.sum.wheelUnderPedal, row.sum.frames),
            percent(row.sum.truckOff, row.sum.frames), 100 * row.finishShownMin, banners, saws,
            row.sum.marksUnderHud, row.sum.marks, 100 * row.runOutMin,
            row.won < kTrucks ? "  (a drive not won)" : "");
    }
    // Worked out from the summed frames, so long levels weigh more: 30 of 1000 frames and 0 of
    // 3000 make 0.75%, not the 1.5% that averaging the two rows would give.
    std::printf("  all | %15.2f%% | %15.2f%% | %13.2f%% |\n",
                percent(total.sum.truckCovered, total.sum.frames),
                percent(total.sum.wheelUnderPedal, total.sum.frames),
                percent(total.sum.truckOff, total.sum.frames));
    printAims(total);
}

// Where the trouble is, level by level, over every screen and truck: the pick-ups and signs
// seen under the HUD, and each saw blade with the least time it was in view before the truck.
void printWhere(const std::vector<ViewCheck::Figures>& byDrive) {
    std::printf(
        "\nWhere, on any screen with any truck: pick-ups and signs seen under the HUD "
        "(symbol@x m); saw blades (x m: least seconds in view before the truck reached "
        "it)\n");
    for (int32_t level = 1; level <= kLevels; ++level) {
        // In the order they come along the level.
        const auto alongTheLevel = [](const std::string& a, const std::string& b) {
            // Sorts by the number after the @, so sign@9 comes before sign@12, which plain text
            // order would turn round.
            const double xa = std::atof(a.c_str() + a.find('@') + 1);
            const double xb = std::atof(b.c_str() + b.find('@') + 1);
            // Different symbols at the same metre fall back to text order. Without that the set
            // would take them for duplicates and drop one.
            return xa != xb ? xa < xb : a < b;
        };
        std::set<std::string, decltype(alongTheLevel)> hidden(alongTheLevel);
        // Keyed by the x read back from the answers. A blade is written with the same digits by
        // every drive that starts with it in the same place, so its leads meet under one key and
        // the least is kept.
        std::map<double, double> saws;
        for (int32_t t = 0; t < kTrucks; ++t) {
            const auto& f = byDrive[size_t((level - 1) * kTrucks + t)];
            hidden.insert(f.hidden.begin(), f.hidden.end());
            for (const auto& [x, lead] : f.sawLeads)
                saws[x] = saws.count(x) ? std::min(saws[x], lead) : lead;
        }
        std::printf("%5d |", level);
        for (const auto& h : hidden) std::printf(" %s", h.c_str());
        std::printf(" |");
        for (const auto& [x, lead] : saws) std::printf(" %.1f: %.1f", x, lead);
        std::printf("\n");
    }
}

void printBanners(const std::vector<ViewCheck::Figures>& byDrive) {
    std::printf("\nFinish gate banners above the ground (in view or not), by level:");
    // The first truck's entry speaks for the level, because the count is made at the start of a
    // drive from the gate and the ground.
    for (int32_t level = 1; level <= kLevels; ++level)
        std::printf(" %d", byDrive[size_t((level - 1) * kTrucks)].banners);
    std::printf("\n");
}

// Tail stands of the bot's drives (on every screen) and of the careless drives.
void printTails(const std::vector<ViewCheck::Figures>& byDrive,
                const std::vector<std::string>& careless) {
    std::printf(
        "\nStanding on the tail (nose up by 60-120 degrees, back wheel down): frames, and "
        "how deep the truck's art went under the ground then (m)\n");
    std::printf("truck |   bot's drives  | careless drives\n");
    for (int32_t t = 0; t < kTrucks; ++t) {
        int64_t botFrames = 0, carelessFrames = 0;
        double botDepth = 0, carelessDepth = 0;
        // Steps through the levels for one truck: with five trucks, truck 2 reads entries 2, 7, 12
        // and so on. The careless answers have the same length and order, so i fits both.
        for (size_t i = size_t(t); i < byDrive.size(); i += kTrucks) {
            botFrames += byDrive[i].tailFrames;
            botDepth = std::max(botDepth, byDrive[i].tailDepth);
            std::istringstream in(careless[i]);
            int64_t frames = 0;
            double depth = 0;
            in >> frames >> depth;
            carelessFrames += frames;
            carelessDepth = std::max(carelessDepth, depth);
        }
        std::printf("%5d | %6lld %6.2f m | %6lld %6.2f m\n", t, static_cast<long long>(botFrames),
                    botDepth, static_cast<long long>(carelessFrames), carelessDepth);
    }
}

}  // namespace

const std::vector<ViewSurvey::Screen>& ViewSurvey::screens() {
    // Static because a reference to it is returned. Its order is the order of the tables.
    static const std::vector<Screen> s = {
        {"4:3", 1024, 768}, {"16:9", 1280, 720}, {"20:9", 1600, 720}, {"5:4", 1280, 1024}};
    return s;
}

void ViewSurvey::print(int32_t workers) {
    std::vector<ViewCheck::Figures> byDrive(size_t(kLevels * kTrucks));
    for (const Screen& screen : screens()) {
        // The factory sets up a game of this screen's size and brings it to the title before any
        // job runs. The job holds a share in the game, which keeps it alive after the factory
        // returns.
        const auto answers = ForkPool::run(byDrive.size(), workers, [&screen]() -> ForkPool::Job {
            GameHarness::Config config;
            config.screenWidth = screen.width;
            config.screenHeight = screen.height;
            auto game = std::make_shared<GameHarness>(config);
            game->toTitle();
            return [game](size_t i) { return driveJob(i, *game); };
        });
        std::vector<ViewCheck::Figures> all;
        printScreen(screen, answers, all);
        for (size_t i = 0; i < answers.size(); ++i) {
            ViewCheck::Figures f;
            // The result is not looked at: a lost drive still adds its tail stands, hidden marks
            // and blades to the lists below, though printScreen() leaves it out of the table.
            decode(answers[i], f);
            // Replaced, not added: this count ignores the view, so adding the screens up would
            // count one banner several times.
            byDrive[i].banners = f.banners;
            // Added over the screens, so the bot's column in the tail table covers a drive on each
            // shape, while the careless drives below run once.
            byDrive[i].tailFrames += f.tailFrames;
            byDrive[i].tailDepth = std::max(byDrive[i].tailDepth, f.tailDepth);
            byDrive[i].hidden.insert(byDrive[i].hidden.end(), f.hidden.begin(), f.hidden.end());
            byDrive[i].sawLeads.insert(byDrive[i].sawLeads.end(), f.sawLeads.begin(),
                                       f.sawLeads.end());
        }
    }
    printBanners(byDrive);
    printWhere(byDrive);
    // Uses the harness's default screen, since a tail stand is measured in the level's metres and
    // not by what is in view.
    const auto careless = ForkPool::run(byDrive.size(), workers, []() -> ForkPool::Job {
        auto game = std::make_shared<GameHarness>();
        game->toTitle();
        return [game](size_t i) { return tailJob(i, *game); };
    });
    printTails(byDrive, careless);
}
