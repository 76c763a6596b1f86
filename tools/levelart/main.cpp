// vm_levelart ASSETDIR [--out FILE] [--show-markers]
// Draws the eighteen level clips Level1 ... Level18 from the level tables in ASSETDIR/levels and
// writes them to ASSETDIR/library/levels.json (or FILE). The ground is drawn on the tables'
// terrain, so run this again whenever a table changes (the vm_levelart_regen target does).
// --show-markers makes the invisible placeholders visible, for looking at a level.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "levels/LevelStore.h"
#include "tools/levelart/LevelArt.h"

namespace {

int usage() {
    std::cerr << "usage: vm_levelart ASSETDIR [--out FILE] [--show-markers]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, out;
    bool show = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--show-markers") {
            show = true;
        } else if (a.rfind("--", 0) == 0 || !assets.empty()) {
            return usage();
        } else {
            assets = a;
        }
    }
    if (assets.empty()) return usage();
    if (out.empty()) out = (std::filesystem::path(assets) / "library" / "levels.json").string();
    try {
        LevelStore::load(assets);
        levelart::Json doc;
        doc["symbols"] = levelart::Json::object();
        for (int32_t n = 1; n <= 18; ++n) {
            auto table = LevelStore::table("level" + std::to_string(n));
            if (!table) throw std::runtime_error("no table for level " + std::to_string(n));
            levelart::LevelArt art(n, *table, show);
            doc["symbols"]["Level" + std::to_string(n)] = art.symbol();
            std::printf("Level%d\n%s", n, art.summary().c_str());
        }
        std::ofstream file(out, std::ios::binary);
        file << doc.dump(1) << "\n";
        if (!file) throw std::runtime_error("cannot write " + out);
        std::printf("wrote %s\n", out.c_str());
    } catch (const std::exception& e) {
        std::cerr << "vm_levelart: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
