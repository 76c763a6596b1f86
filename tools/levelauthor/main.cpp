// vm_levelauthor OUTDIR: writes the eighteen level tables OUTDIR/level1.json ... level18.json.
// Every level is seeded on its own, so tuning one level leaves the others as they were. The
// tables are committed; run this by hand (or the vm_levels_regen target) after changing a level.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/levelauthor/Course.h"
#include "tools/levelauthor/LevelDesign.h"
#include "tools/levelauthor/PickupPlacer.h"
#include "tools/levelauthor/TableBuilder.h"

namespace {

// The game-wide totals the shares of the levels must add up to.
constexpr int32_t kLinks = 1499;
constexpr int32_t kRtlSegments = 191;
constexpr int32_t kVerticalSegments = 16;
constexpr int32_t kRtlPolylines = 23;

struct Totals {
    int32_t links = 0, rtl = 0, vertical = 0, rtlPolylines = 0;
};

void writeLevel(const levelauthor::LevelDesign& design, const std::filesystem::path& dir,
                Totals& t) {
    levelauthor::Course course(design);
    levelauthor::PickupPlacer placer(design, course, course.rng());
    levelauthor::TableBuilder table(design, course, placer.pickups(), course.rng());
    const auto path = dir / ("level" + std::to_string(design.facts.level) + ".json");
    std::ofstream out(path, std::ios::binary);
    out << table.text();
    if (!out) throw std::runtime_error("cannot write " + path.string());

    const auto natural = course.naturalCounts();
    const auto final = levelauthor::Course::countDirections(course.pieces());
    std::printf(
        "level %2d: %3d terrain, %2zu polylines, %2zu openings; natural ltr %3d rtl %2d, "
        "final ltr %3d rtl %2d vert %d; links %3d\n",
        design.facts.level, final.ltr + final.rtl + final.vertical, course.pieces().size(),
        course.openings().size(), natural.ltr, natural.rtl, final.ltr, final.rtl, final.vertical,
        table.links());
    t.links += table.links();
    t.rtl += final.rtl;
    t.vertical += final.vertical;
    t.rtlPolylines += design.split.rtlPolylines;
}

bool expect(const char* what, int32_t got, int32_t want) {
    if (got == want) return true;
    std::fprintf(stderr, "vm_levelauthor: %d %s in all, want %d\n", got, what, want);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vm_levelauthor OUTDIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        Totals t;
        for (const auto& design : levelauthor::levelDesigns()) writeLevel(design, dir, t);
        bool ok = expect("stored links", t.links, kLinks);
        ok = expect("right-to-left segments", t.rtl, kRtlSegments) && ok;
        ok = expect("vertical segments", t.vertical, kVerticalSegments) && ok;
        ok = expect("right-to-left polylines", t.rtlPolylines, kRtlPolylines) && ok;
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vm_levelauthor: %s\n", e.what());
        return 1;
    }
}
