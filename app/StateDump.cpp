/*
 * Gathers values from the live game into one ordered JSON object. make joins the sections, most of
 * them built by a helper above; probe takes a single object's properties at the moment the script
 * asks, and the collected results are handed to make later. The truck and hud sections turn null
 * when there is no run instead of being left out, so the top-level keys are the same in each dump.
 * ordered_json keeps keys in the order they are first assigned, so moving a line changes the
 * written text.
 */
#include "app/StateDump.h"

#include <cmath>

#include "code/Bike.h"
#include "code/Main.h"
#include "engine/ads/AdNetwork.h"
#include "engine/app/App.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/net/Http.h"
#include "engine/net/UrlOpener.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"

using nlohmann::ordered_json;

namespace {
// JSON has no NaN or infinity, so those become null. The parameter is a double, so a whole number
// passed through here is written with a fraction: 3 comes out as 3.0.
ordered_json number(double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); }

// Lists direct children, without going deeper, in the container's own order; a name that two
// children share appears twice.
ordered_json names(const engine::Container& c) {
    ordered_json list = ordered_json::array();
    for (auto& child : c.children()) list.push_back(child->name);
    return list;
}

ordered_json numbers(const std::vector<double>& v) {
    ordered_json list = ordered_json::array();
    for (double d : v) list.push_back(number(d));
    return list;
}

ordered_json state(Main& m) {
    // Before the first run the run's keys show the values a run starts from.
    const LevelRun* run = m.run();
    // Static, so the reference below stays valid for the whole call. Through that reference the
    // flag keys are written the same way with a run or without one.
    static const RunFlags kNoFlags;
    const RunFlags& flags = run ? static_cast<const RunFlags&>(*run) : kNoFlags;
    ordered_json s;
    s["TYPE_DEVICE"] = Main::TYPE_DEVICE;
    s["TYPE_CATEGORY"] = Main::TYPE_CATEGORY;
    s["TRACK_ID"] = Main::TRACK_ID;
    s["gameName"] = Main::gameName;
    s["HIGHSCORE_ID"] = m.HIGHSCORE_ID;
    s["sendHighScore"] = m.sendHighScore;
    s["STAGEWIDTH"] = Main::STAGEWIDTH;
    s["STAGEHEIGHT"] = Main::STAGEHEIGHT;
    s["levelContainerWidth"] = Main::levelContainerWidth;
    s["levelContainerHeight"] = Main::levelContainerHeight;
    s["world_scale"] = m.world_scale;
    s["degrees"] = m.degrees;
    s["totalLevels"] = number(m.totalLevels);
    s["starsMax"] = number(m.starsMax);
    s["levelDuration"] = numbers(m.levelDuration);
    s["playerSpeed"] = numbers(m.playerSpeed);
    s["playerWheels"] = numbers(m.playerWheels);
    s["pretMasini"] = numbers(Main::pretMasini);
    s["nointernetscreenStartLevel"] = number(m.nointernetscreenStartLevel);
    s["timeStep"] = number(m.timeStep);
    s["velocityIterations"] = number(m.velocityIterations);
    s["positionIterations"] = number(m.positionIterations);
    s["useAccelerometer"] = Main::useAccelerometer;
    s["controlTypeAccelerometer"] = Main::controlTypeAccelerometer;
    s["tilt"] = number(Main::tilt);
    s["debug"] = m.debug;
    s["STAGEWIDTHScale"] = Main::STAGEWIDTHScale;
    s["STAGEOFFSETTO0"] = Main::STAGEOFFSETTO0;
    s["STAGEHEIGHTScale"] = Main::STAGEHEIGHTScale;
    s["rescaleRatio"] = number(Main::rescaleRatio);
    s["bgDifference"] = number(Main::bgDifference);
    s["currentLevel"] = number(Main::currentLevel);
    s["selectableLevel"] = number(m.selectableLevel);
    s["currentCar"] = number(Main::currentCar);
    s["selectableCar"] = number(m.selectableCar);
    s["firstTimePlay"] = m.firstTimePlay;
    s["done"] = m.done;
    s["ownedCars"] = numbers(m.ownedCars);
    s["soundOn"] = Main::soundOn;
    s["pauseMusicPosition"] = number(m.pauseMusicPosition);
    s["pauseMusicPosition2"] = number(m.pauseMusicPosition2);
    s["isMusicMenu"] = m.isMusicMenu;
    s["soundisplaying"] = m.soundisplaying;
    s["idleSndIsPlaying"] = m.idleSndIsPlaying;
    s["isAcc"] = m.isAcc;
    // The five keys from here to `stars` belong to the run rather than to Main, so they go back to
    // the defaults when there is none.
    s["gameOver"] = flags.gameOver;
    s["levelPass"] = flags.levelPass;
    s["fall"] = flags.fall;
    s["fallNr"] = number(flags.fallNr);
    s["stars"] = number(flags.stars);
    s["pauzaOn"] = Main::pauzaOn;
    s["exitScreenPop"] = Main::exitScreenPop;
    s["bigAdContainerOn"] = Main::bigAdContainerOn;
    s["gameStarted"] = Main::gameStarted;
    s["gameStartedLast"] = Main::gameStartedLast;
    s["notStarted"] = m.notStarted;
    s["timeBeforEndScreen"] = number(m.timeBeforEndScreen);
    s["canShowInterstitial"] = m.canShowInterstitial;
    s["canShowResults"] = m.canShowResults;
    s["dieTime"] = Main::dieTime;
    s["result"] = m.result;
    s["isUp"] = Main::isUp;
    s["isDown"] = Main::isDown;
    s["isLeft"] = Main::isLeft;
    s["isRight"] = Main::isRight;
    s["spacePress"] = m.spacePress;
    s["controlPress"] = m.controlPress;
    // Without a run `l` is 0 and `boxes` further down is -1, written as -1.0 because it goes
    // through number(). Both keys are there either way.
    s["l"] = run ? run->l : 0;
    s["gameTime"] = number(m.gameTime);
    s["prevTime"] = m.prevTime;
    s["isTimerPaused"] = m.isTimerPaused;
    s["stageFocus"] = m.stageFocus;
    s["starsNr"] = number(m.starsNr);
    s["totalStars"] = m.totalStars;
    s["st"] = m.st;
    s["results"] = m.results;
    s["adsExiste"] = m.adsExiste;
    s["showInterstitialAfterLoad"] = m.showInterstitialAfterLoad;
    s["timeP"] = number(m.timeP);
    s["fpsP"] = number(m.fpsP);
    s["loadingTime"] = number(m.loadingTime);
    s["percent"] = number(m.percent);
    s["boxes"] = number(run ? run->boxes : -1);
    s["at"] = number(Main::at);
    s["currentFrame"] = m.currentFrame();
    // panelOnline() is called just when bigAdContainer is set. Null means there was no panel to
    // ask, which a reader can tell from a false answer.
    s["isOnline"] = Main::bigAdContainer ? ordered_json(m.panelOnline()) : ordered_json(nullptr);
    return s;
}
ordered_json truck(const LevelRun* run) {
    // The run is tested before its `masina` is read through it; if either is null, the whole
    // section is null.
    if (!run || !run->masina) return nullptr;
    const Bike& b = *run->masina;
    ordered_json t;
    t["life"] = number(b.life);
    t["isDead"] = b.isDead;
    // Without a body the keys x, y, angle and vx are left out rather than set to null, so a reader
    // has to test for them. The values are the physics body's own, with no world_scale applied
    // here.
    if (b.bodyB) {
        t["x"] = b.bodyB->GetPosition().x;
        t["y"] = b.bodyB->GetPosition().y;
        t["angle"] = b.bodyB->GetAngle();
        t["vx"] = b.bodyB->GetLinearVelocity().x;
    }
    t["speedEngine"] = number(b.speedEngine);
    t["nos"] = number(b.nos);
    t["isOnBack"] = b.isOnBack;
    return t;
}

ordered_json hud(const LevelRun* run) {
    if (!run || !run->interfata) return nullptr;
    ordered_json h;
    for (const char* name : {"level", "time", "stars", "life"}) {
        // A field that child() does not find gives null under its name, so all four keys are there
        // whenever the section itself is.
        auto field = run->interfata->child<engine::TextField>(name);
        h[name] = field ? ordered_json(field->text()) : ordered_json(nullptr);
    }
    return h;
}

ordered_json channels(engine::App& app) {
    ordered_json list = ordered_json::array();
    for (auto& c : app.sound().playing()) {
        // The nested braces make an object because each inner pair starts with a string; one entry
        // without such a key would turn the whole into an array. The list returned by ads below
        // relies on the same rule.
        list.push_back(
            {{"symbol", c.symbol}, {"volume", c.volume}, {"position", number(c.position)}});
    }
    return list;
}

ordered_json ads(engine::App& app) {
    const engine::AdNetwork& ads = app.ads();
    const engine::AdNetwork::Counts& counts = ads.counts();
    return {{"supported", ads.isSupported()},
            {"bannerShown", ads.bannerShown()},
            {"interstitialReady", ads.isInterstitialReady()},
            {"interstitialFetches", counts.interstitialFetches},
            {"interstitialShows", counts.interstitialShows},
            {"bannerShows", counts.bannerShows}};
}
}  // namespace

ordered_json StateDump::probe(const engine::DisplayObject& obj, int64_t frame,
                              const std::string& path) {
    ordered_json p;
    p["frame"] = frame;
    p["path"] = path;
    p["x"] = number(obj.x);
    p["y"] = number(obj.y);
    p["rotation"] = number(obj.rotation());
    p["scaleX"] = number(obj.scaleX);
    p["scaleY"] = number(obj.scaleY);
    p["visible"] = obj.visible;
    p["alpha"] = number(obj.alpha);
    p["onStage"] = obj.onStage();
    // The three casts are separate tests and not a chain, so an object that is more than one of
    // these types gets the keys of each, and one that is none of them gets just the common keys
    // above.
    if (auto* clip = dynamic_cast<const engine::MovieClip*>(&obj)) {
        // The clip's own frame; "frame" is the run's.
        p["currentFrame"] = clip->currentFrame();
        p["totalFrames"] = clip->totalFrames();
    }
    if (auto* field = dynamic_cast<const engine::TextField*>(&obj)) {
        p["text"] = field->text();
        p["textColor"] = field->format.color;
    }
    if (auto* container = dynamic_cast<const engine::Container*>(&obj)) {
        p["children"] = names(*container);
    }
    return p;
}

// A script can ask for a dump at any frame, so main.run() may be null here; state, truck and hud
// each deal with that themselves.
ordered_json StateDump::make(engine::App& app, Main& main, const ordered_json& probes) {
    ordered_json d;
    d["frame"] = app.frame();
    d["clock_ms"] = engine::Clock::now();
    d["main_children"] = names(main);
    d["stage_children"] = names(app.stage());
    d["state"] = state(main);
    d["channels"] = channels(app);
    d["ads"] = ads(app);
    d["opened"] = app.urls().opened();
    d["requests"] = app.http().requested();
    d["requestCount"] = app.http().requestCount();
    d["truck"] = truck(main.run());
    d["hud"] = hud(main.run());
    // Copied whole, so this dump holds the probes taken up to now.
    d["probes"] = probes;
    return d;
}
