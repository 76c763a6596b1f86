// vm_artview SYMBOL OUT.png [--frame N] [--size WxH] [--origin] [--scale S] [--bg #rrggbb]
//            [--goto PATH=N]... [--hide PATH]... [--press PATH]... [--text PATH=T]...
//            [--x PATH=X]... [--under SYMBOL]... [--assets DIR]
// Draws one library symbol on a stage of the design size shown on a WxH screen (default
// 1280x720), centred, or at the design origin as the game places screens (--origin). PATH is
// a child's instance names joined with dots below the symbol ("container.zone1.anim.level1"):
// --goto stands that clip on frame N, --hide hides it, --press draws it held down, --text writes
// into a text field and --x moves it across, to look at the states the code puts the art in;
// --under draws other symbols beneath it at the design origin, as an overlay lies over a screen.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/MovieClip.h"
#include "engine/display/Shape.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/library/Library.h"
#include "engine/render/Renderer.h"

namespace {

struct Args {
    std::string symbol, out;
    std::string assets = VM_ASSET_DIR;
    int32_t frame = 0;
    int32_t width = 1280, height = 720;
    bool origin = false;
    double scale = 1;
    bool hasBackground = false;
    uint32_t background = 0;
    std::vector<std::pair<std::string, int32_t>> gotos;
    std::vector<std::pair<std::string, std::string>> texts, moves;
    std::vector<std::string> hidden, pressed, under;
};

int usage() {
    std::cerr << "usage: vm_artview SYMBOL OUT.png [--frame N] [--size WxH] [--origin] "
                 "[--scale S] [--bg #rrggbb] [--goto PATH=N]... [--hide PATH]... "
                 "[--press PATH]... [--text PATH=T]... [--x PATH=X]... [--under SYMBOL]... "
                 "[--assets DIR]\n"
                 "       vm_artview --list [--assets DIR]\n";
    return 2;
}

bool parse(int argc, char** argv, Args& a) {
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        bool more = i + 1 < argc;
        if (s == "--frame" && more) {
            a.frame = std::atoi(argv[++i]);
        } else if (s == "--size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &a.width, &a.height) != 2) return false;
        } else if (s == "--origin") {
            a.origin = true;
        } else if (s == "--scale" && more) {
            a.scale = std::atof(argv[++i]);
        } else if (s == "--bg" && more) {
            std::string c = argv[++i];
            a.hasBackground = true;
            a.background = uint32_t(std::strtoul(c.c_str() + (c[0] == '#'), nullptr, 16));
        } else if ((s == "--goto" || s == "--text" || s == "--x") && more) {
            std::string g = argv[++i];
            size_t eq = g.find('=');
            if (eq == std::string::npos) return false;
            std::string path = g.substr(0, eq), value = g.substr(eq + 1);
            if (s == "--goto") a.gotos.emplace_back(path, std::atoi(value.c_str()));
            if (s == "--text") a.texts.emplace_back(path, value);
            if (s == "--x") a.moves.emplace_back(path, value);
        } else if (s == "--hide" && more) {
            a.hidden.push_back(argv[++i]);
        } else if (s == "--under" && more) {
            a.under.push_back(argv[++i]);
        } else if (s == "--press" && more) {
            a.pressed.push_back(argv[++i]);
        } else if (s == "--assets" && more) {
            a.assets = argv[++i];
        } else if (s.rfind("--", 0) == 0) {
            return false;
        } else {
            plain.push_back(s);
        }
    }
    if (plain.size() != 2 || a.width <= 0 || a.height <= 0 || a.scale <= 0) return false;
    a.symbol = plain[0];
    a.out = plain[1];
    return true;
}

void addBackground(engine::Stage& stage, uint32_t color) {
    auto bg = std::make_shared<engine::Shape>();
    bg->graphics.beginFill(color);
    bg->graphics.drawRect(-5000, -5000, 10000, 10000);
    stage.addChild(bg);
}

engine::DisplayObject* childAt(engine::DisplayObject& root, const std::string& path) {
    engine::DisplayObject* obj = engine::findByPath(root, path);
    if (!obj) std::cerr << "vm_artview: no child " << path << "\n";
    return obj;
}

void applyStates(engine::DisplayObject& root, const Args& a) {
    for (auto& [path, frame] : a.gotos)
        if (auto* clip = dynamic_cast<engine::MovieClip*>(childAt(root, path)))
            clip->gotoAndStop(frame);
    for (auto& path : a.hidden)
        if (auto* obj = childAt(root, path)) obj->visible = false;
    for (auto& path : a.pressed)
        if (auto* obj = childAt(root, path)) obj->setPressed(true);
    for (auto& [path, value] : a.texts)
        if (auto* field = dynamic_cast<engine::TextField*>(childAt(root, path)))
            field->setText(value);
    for (auto& [path, value] : a.moves)
        if (auto* obj = childAt(root, path)) obj->x = std::atof(value.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    engine::Library library;
    if (argc >= 2 && std::string(argv[1]) == "--list") {
        std::string assets = argc >= 4 ? argv[3] : VM_ASSET_DIR;
        if (!library.loadFolder(assets + "/library")) return 1;
        for (auto& name : library.names()) {
            auto* info = library.info(name);
            std::cout << name << "  frames " << info->totalFrames << "  size " << info->width()
                      << " x " << info->height() << "\n";
        }
        return 0;
    }
    Args a;
    if (!parse(argc, argv, a)) return usage();
    if (!library.loadFolder(a.assets + "/library")) return 1;
    auto obj = library.create(a.symbol);
    if (!obj) return 1;

    engine::Stage stage;
    stage.setScreenSize(a.width, a.height);
    if (a.hasBackground) addBackground(stage, a.background);
    for (auto& name : a.under)
        if (auto below = library.create(name)) stage.addChild(below);
    if (auto clip = std::dynamic_pointer_cast<engine::MovieClip>(obj); clip && a.frame > 0)
        clip->gotoAndStop(a.frame);
    applyStates(*obj, a);
    obj->scaleX = obj->scaleY = a.scale;
    if (!a.origin) {
        engine::Rect b = obj->boundsInParent();
        if (b.valid) {
            obj->x = stage.designWidth() / 2.0 - (b.x + b.width / 2);
            obj->y = stage.designHeight() / 2.0 - (b.y + b.height / 2);
        }
    }
    stage.addChild(obj);

    std::vector<uint32_t> pixels(size_t(a.width) * size_t(a.height));
    engine::Renderer renderer;
    renderer.render(stage, pixels.data(), a.width, a.height, a.width * 4);
    return engine::writePng(a.out, pixels.data(), a.width, a.height, a.width * 4) ? 0 : 1;
}
