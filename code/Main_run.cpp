// A level run: its set-up and tear-down, the per-frame loop, the camera's and the keys' handlers
// and the head-up display's texts.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "code/Bike.h"
#include "code/Main.h"
#include "code/Obiect.h"
#include "code/Viewport.h"
#include "code/ViewportScroll.h"
#include "code/custom_contact_listener.h"
#include "engine/ads/AdNetwork.h"
#include "engine/app/Services.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/library/Library.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"
#include "levels/LevelLook.h"
#include "levels/LevelStore.h"
#include "root/BodyNames.h"
#include "root/TruckTable.h"
#include "screens/ScreenControl.h"

namespace {
void stopChannel(std::shared_ptr<engine::SoundChannel>& ch) {
    // The pointer is kept after the stop, so a non-null channel does not mean that it is sounding.
    if (ch) ch->stop();
}

}  // namespace

bool Main::levelPlayable(double level) const {
    // Before the one-time set-up there are no tables to play from; after it, levels are whole
    // numbers from 1 to totalLevels, each with its time limit.
    if (levelDuration.empty() || !(level >= 1 && level <= totalLevels)) return false;
    // Callers cast the level to an integer and use level - 1 as a table index, so 2.5 or a level
    // beyond the table must be refused here.
    return level == std::trunc(level) && level <= double(levelDuration.size());
}

bool Main::levelTableRead(int32_t n) {
    try {
        // The result is dropped: the call only finds out whether the table can be read, before the
        // old run is given up. A failure saves, asks the app to exit with code 1 and makes
        // initiateGame return early.
        LevelStore::getLevel(n);
        return true;
    } catch (const std::runtime_error& e) {
        std::cerr << "vellamunt: " << e.what() << "\n";
        Save();
        engine::Services::get().exitCode = 1;
        engine::Services::get().exitRequested = true;
        return false;
    }
}

void Main::playGame(double level) {
    // Checked before the display is emptied, so a refused level leaves the current screen
    // standing. initiateGame checks again because restarts call it directly.
    if (!levelPlayable(level)) {
        std::cerr << "vellamunt: there is no level " << level << " to play\n";
        return;
    }
    removeAllChilds(*this);
    initiateGame(level);
}

void Main::initiateGame(double level) {
    if (!levelPlayable(level)) {
        std::cerr << "vellamunt: there is no level " << level << " to start\n";
        return;
    }
    // The no-internet gate: levels above the free ones need the promotion feed.
    if (bigAdContainer && !panelOnline() && level > nointernetscreenStartLevel) {
        // Returning here leaves currentLevel and run_ as they were and hooks no input, which
        // runEndBranches relies on to notice a refused restart.
        nointernetscreen = addStage("NoInternetScreen");
        return;
    }
    const int32_t n = int32_t(level);
    if (!levelTableRead(n)) return;
    currentLevel = level;
    // The old run goes, its world with everything that pointed into it.
    run_ = std::make_unique<LevelRun>(n == 8 ? 8.0 : 9.8);
    // Taken only after the assignment above, which destroys the previous LevelRun; a reference
    // from before it would dangle.
    LevelRun& run = *run_;
    run.onTrick = [](bool backflip) { showTextTrick(backflip); };
    run.levelContainer = std::make_shared<engine::MovieClip>();
    auto& levelContainer = run.levelContainer;
    levelContainer->name = "levelContainer";

    // The sky and the hills behind the level take its look: one frame of each per look.
    const int32_t look = LevelLook::of(n);
    auto& library = engine::Library::instance();
    auto back = library.createAs<engine::MovieClip>("Background");
    // An empty clip stands in for a missing symbol, so the lines below need no null check.
    if (!back) back = std::make_shared<engine::MovieClip>();
    back->gotoAndStop(look);
    back->name = "Background";
    back->scaleX = back->scaleY = 2;
    back->x = -162;
    back->cacheAsBitmap = true;
    addChild(back);

    auto front = addStage("BackgroundF");
    front->gotoAndStop(look);
    front->x = STAGEOFFSETTO0;
    front->scaleX = front->scaleY = 2;
    run.background = front;

    auto& levelGraphics = run.levelGraphics;
    levelGraphics = addStage("Level" + std::to_string(n));
    levelGraphics->name = "graphics";
    // Inside levelContainer the picture scales and scrolls together with the clips of the bodies.
    levelContainer->addChild(levelGraphics);
    if (auto bg = levelGraphics->getChildByName("bg")) bg->cacheAsBitmap = true;
    addChild(levelContainer);

    // Needs levelGraphics, levelContainer and the new world, all in place by now.
    buildPlaceholders();

    levelContainer->scaleX = levelContainer->scaleY = game::kLevelScale;
    levelContainer->x += STAGEOFFSETTO0;
    bgDifference = Viewport::parallaxDivisor(front->width());

    run.constructLevel(run.world());

    auto& interfata = run.interfata;
    interfata = addStage("Interfata");
    if (auto pause = interfata->getChildByName("pauseBtn"))
        pause->addEventListener(engine::EventType::CLICK, "doPause",
                                [this](engine::Event&) { doPause(); });
    if (auto sound = interfata->child<engine::MovieClip>("soundBtn")) {
        if (!soundOn) sound->gotoAndStop(2);
        sound->buttonMode = true;
        sound->addEventListener(engine::EventType::CLICK, "processSound",
                                [this](engine::Event&) { processSound(); });
    }

    initiateEveryTime();

    run.screencontrol = std::dynamic_pointer_cast<ScreenControl>(addStage("ScreenControl"));

    // Without a marker named after fallNr the bike starts at the world's origin. Markers stand in
    // pixels, so the division turns them into world units: 300 pixels at a world_scale of 30 is
    // 10.
    b2Vec2 start(0, 0);
    if (auto pos =
            levelGraphics->getChildByName("carPosition" + std::to_string(int32_t(run.fallNr)))) {
        start.Set(float(pos->x / world_scale), float(pos->y / world_scale));
        pos->visible = false;
    }

    const auto car = size_t(currentCar);
    auto& masina = run.masina;
    masina = std::make_shared<Bike>(run, world_scale, levelContainer);
    masina->setProperties(start, TruckTable::of(currentCar).layout, currentCar, playerSpeed[car],
                          playerWheels[car]);
    run.playerCar = masina->chassisClip();

    // Built after the bike, because the camera is handed the chassis clip.
    auto& viewport = run.viewport;
    viewport = std::make_shared<Viewport>(run.dreptunghi, world_scale, levelContainer,
                                          run.playerCar, STAGEWIDTHScale, STAGEHEIGHT);
    viewport->addEventListener(ViewportScroll::ON_SCROLL, "onScroll", [this](engine::Event& e) {
        onScroll(static_cast<ViewportScroll&>(e));
    });
    // The body clips stand at the container's origin until a display sync: put them on their
    // bodies first, or the first camera step sees the truck there and the first frame shows
    // the level out of place (and the props in its corner).
    run.l = int32_t(run.dinamicObjects.size());
    // syncDisplay visits only the first l bodies, so the count is taken once the set-up has built
    // them.
    syncDisplay();
    viewport->updateViewport();

    // Hooked only now, since Update uses masina and viewport without checking them.
    hookRunInput();

    // Set even when muted, so that restartEngineLoops knows to start the idle loop if the sound is
    // turned on during the run.
    idleSndIsPlaying = true;
    if (soundOn && idleSnd)
        idleCh = idleSnd->play(game::kLoopOffsetMs, game::kLoopRepeats, game::kEngineVolume);

    setText(interfata, "level", "Level: " + std::to_string(n));
    setText(interfata, "time", "Time: " + convertToHHMMSS(levelDuration[size_t(n - 1)], false));
    setText(interfata, "stars", "Stars:0");
    setText(interfata, "life", " " + std::to_string(int32_t(masina->life)));

    // Does nothing if the game track is already chosen, so a restart after a fall does not
    // interrupt the music.
    switchMusic(false);
}

void Main::buildPlaceholders() {
    // The names of the level picture's children decide what is built: a checkpoint, a prop or a
    // hazard. Children with other names are left as plain scenery.
    LevelRun& run = *run_;
    // Backwards, so the clips made for the placeholders stack in reverse order.
    auto children = run.levelGraphics->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto& child = *it;
        const std::string& nm = child->name;
        b2Vec2 p(float(child->x / world_scale), float(child->y / world_scale));
        if (nm == "checkPointPoz") {
            // A checkpoint is a static box sensor: Box2D reports contacts with it, but nothing
            // bounces off it.
            auto cp = std::make_shared<Obiect>(run, world_scale, run.levelContainer);
            cp->setProperties(body::kCheckPoint, p, child->width(), child->height(), "D", "s",
                              true);
            run.CheckPointArray.push_back(cp->clip);
            run.runProps.push_back(cp);
        } else if (nm.rfind("poz", 0) == 0 && nm.size() >= 7) {
            // The name carries the settings: character 3 is the shape, 4 and 5 are the density's
            // units and tenths, and the rest is the library symbol. "pozC25Barrel" gives a circle
            // of density 2.5 drawn with "Barrel". The length check above guarantees at least one
            // character of symbol.
            run.obiect = std::make_shared<Obiect>(run, world_scale, run.levelContainer);
            double density = (nm[4] - '0') + (nm[5] - '0') / 10.0;
            run.obiect->setProperties(nm.substr(6), p, child->width(), child->height(),
                                      std::string(1, nm[3]), "d", false, density);
            // run.obiect is overwritten by the next prop, so this list is what keeps each of them.
            run.runProps.push_back(run.obiect);
        } else if (nm == "circular") {
            buildHazard(*child, p);
        }
    }
}

void Main::buildHazard(engine::DisplayObject& placeholder, b2Vec2 p) {
    LevelRun& run = *run_;
    auto clip = engine::Library::instance().create("Circ1");
    if (!clip) clip = std::make_shared<engine::MovieClip>();
    clip->setWidth(placeholder.width());
    clip->setHeight(placeholder.height());
    run.levelContainer->addChild(clip);
    clip->name = body::kHazard;
    // The body below holds only a raw pointer to the clip; this list shares its ownership and
    // keeps that pointer valid.
    run.runClips.push_back(clip);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.userData.pointer = reinterpret_cast<uintptr_t>(clip.get());
    def.position = p;
    b2CircleShape circle;
    // Only the width sets the radius: 90 pixels at a world_scale of 30 make 90 / 30 / 2 = 1.5
    // units, even if the clip is not as high as it is wide.
    circle.m_radius = float(placeholder.width() / world_scale / 2);
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.friction = 1;
    fixture.restitution = 0;
    b2Body* body = run.world().CreateBody(&def);
    // Box2D copies the fixture's settings and clones its shape, so these locals may go out of
    // scope.
    body->CreateFixture(&fixture);
    // The body is static but still listed here, because syncDisplay is what moves the clip onto
    // it.
    run.dinamicObjects.push_back(body);
    if (auto mc = dynamic_cast<engine::MovieClip*>(&placeholder)) mc->stop();
    placeholder.visible = false;
}

void Main::hookRunInput() {
    auto* s = stage();
    // Without a stage nothing is hooked, not even Update, so the run would stand still.
    if (!s) return;
    s->setFocus(s);
    // The listener names are the handles by which resetLevel removes them again; a name changed
    // here must change there too.
    s->addEventListener(
        engine::EventType::KEY_DOWN, "keyPressed_handler",
        [this](engine::Event& e) { keyPressed_handler(static_cast<engine::KeyboardEvent&>(e)); });
    s->addEventListener(engine::EventType::KEY_UP, "keyReleased_handler", [this](engine::Event& e) {
        keyReleased_handler(static_cast<engine::KeyboardEvent&>(e));
    });
    addEventListener(engine::EventType::ENTER_FRAME, "Update",
                     [this](engine::Event&) { Update(); });
}

void Main::resetLevel(bool clear) {
    // Undoes the hooks of initiateGame and hookRunInput. Each part is checked first, as this may
    // be called with no run or one only partly set up.
    if (run_ && run_->interfata) {
        if (auto sound = run_->interfata->getChildByName("soundBtn"))
            sound->removeEventListener(engine::EventType::CLICK, "processSound");
        if (auto pause = run_->interfata->getChildByName("pauseBtn"))
            pause->removeEventListener(engine::EventType::CLICK, "doPause");
    }
    if (run_ && run_->viewport)
        run_->viewport->removeEventListener(ViewportScroll::ON_SCROLL, "onScroll");
    if (auto* s = stage()) {
        s->removeEventListener(engine::EventType::KEY_DOWN, "keyPressed_handler");
        s->removeEventListener(engine::EventType::KEY_UP, "keyReleased_handler");
    }
    removeEventListener(engine::EventType::ENTER_FRAME, "Update");
    // showResults passes false to keep the picture under its screen; a restart clears everything
    // before building anew.
    if (clear) removeAllChilds(*this);
    // The bodies go but run_ itself stays, so its stars can still be read for the results. Update
    // must not step this run again.
    if (run_) run_->removeAllBodies();
    // With both flags cleared, a later unmute or return from pause does not bring the engine loops
    // back.
    idleSndIsPlaying = false;
    stopChannel(idleCh);
    isAcc = false;
    stopChannel(accCh);
}

void Main::destroyBody(b2Body* body) {
    auto* clip = reinterpret_cast<engine::DisplayObject*>(body->GetUserData().pointer);
    auto* levelContainer = run_ ? run_->levelContainer.get() : nullptr;
    if (clip && levelContainer)
        if (auto named = levelContainer->getChildByName(clip->name))
            levelContainer->removeChild(named.get());
    // Box2D does not allow this while the world is locked, so it must not be reached from a
    // contact callback. The dinamicObjects list is not touched here, and a pointer to the body may
    // still stand in it.
    body->GetWorld()->DestroyBody(body);
}

// ---------------------------------------------------------------- the per-frame loop

void Main::Update() {
    // An open promotion panel, a pause or the exit popup each freeze the run by leaving before any
    // counter, key or physics step is touched.
    if (bigAdContainerOn) return;
    if (pauzaOn || exitScreenPop) return;
    // dieTime grows with each restart after a fall, so the fifth leads to an advert step on the
    // next frame that gets here. A results screen also sets it back to 0.
    if (dieTime >= 5) {
        dieTime = 0;
        adInterstitialStep();
    }
    if (!gameStarted || !run_) return;
    // Taken once, on the first frame after a key or pedal has set gameStarted: the countdown
    // starts and the hint goes.
    if (!gameStartedLast) {
        gameStartedLast = gameStarted;
        startTimer();
        if (auto hint = run_->interfata ? run_->interfata->getChildByName("touchtostart") : nullptr)
            hint->visible = false;
    }
    // Until Up has been held once, getKeys below is told that space is pressed, whatever the real
    // key does.
    if (isUp) notStarted = false;
    updateEngineSounds();
    if (!run_->gameOver && !run_->levelPass && !run_->fall)
        run_->masina->getKeys(isUp, isDown, isLeft, isRight, controlPress,
                              notStarted ? true : spacePress);
    // Must come before the physics step: on false the bodies have been removed, and nothing below
    // may use them.
    if (!runEndBranches()) return;
    // A restart may have made a new run.
    LevelRun& run = *run_;
    updateTimer();
    // The step is the same for every frame, however long the frame really took.
    run.world().Step(float(timeStep), int32_t(velocityIterations), int32_t(positionIterations));
    run.world().ClearForces();
    // The wreck's bearings break inside the step, where the world is locked: finish it now.
    run.masina->afterStep();
    run.viewport->updateViewport();
    syncDisplay();
}

void Main::updateEngineSounds() {
    if (!soundOn) return;
    // isAcc remembers the last state handled, so the loop is started or stopped only on the frame
    // where Up changes, not on every frame it is held.
    if (isUp && !isAcc) {
        isAcc = true;
        if (auto& acc = accSoundOf(currentCar))
            accCh = acc->play(game::kLoopOffsetMs, game::kLoopRepeats, game::kEngineVolume);
        if (idleCh) idleCh->setVolume(game::kIdleUnderAccVolume);
    } else if (!isUp && isAcc) {
        isAcc = false;
        stopChannel(accCh);
        if (idleCh) idleCh->setVolume(game::kEngineVolume);
    }
}

bool Main::runEndBranches() {
    // One counter serves all three ends; only the lowering that lands on 0 acts.
    bool ended = false;
    if (run_->fall) {
        pauseTimer();
        // From 3 the counter reads 2, 1, 0 on successive frames and acts on the third; further
        // lowering goes negative and does not act again.
        if (--timeBeforEndScreen == 0) {
            stopEngineLoops();
            resetLevel();
            // This may replace run_, which is why the checks below read it afresh rather than
            // through a saved reference.
            initiateGame(currentLevel);
            ++dieTime;
            // A restart refused by the no-internet gate leaves no run to step this frame.
            if (!hasListener(engine::EventType::ENTER_FRAME, "Update")) ended = true;
        }
    }
    for (bool won : {false, true}) {
        if (!(won ? run_->levelPass : run_->gameOver)) continue;
        pauseTimer();
        if (--timeBeforEndScreen == 0) {
            result = won ? "win" : "lost";
            // The flag is taken down before the screen opens, so one end cannot open the results
            // twice.
            if (canShowResults) {
                canShowResults = false;
                showResults();
                showInterstitial();
                ended = true;
            }
            stopEngineLoops();
        }
    }
    return !ended;
}

void Main::stopEngineLoops() {
    idleSndIsPlaying = false;
    stopChannel(idleCh);
    isAcc = false;
    stopChannel(accCh);
}

void Main::syncDisplay() {
    const LevelRun& run = *run_;
    // The second bound guards against a list that has become shorter than the count taken at
    // set-up.
    for (int32_t i = 0; i < run.l && i < int32_t(run.dinamicObjects.size()); ++i) {
        b2Body* body = run.dinamicObjects[size_t(i)];
        auto* c = reinterpret_cast<engine::DisplayObject*>(body->GetUserData().pointer);
        if (!c) continue;
        // Physics units become pixels here, the reverse of the division used when the bodies were
        // placed.
        c->x = body->GetPosition().x * world_scale;
        c->y = body->GetPosition().y * world_scale;
        // A wheel's clip turns half as far as its body, so a body at 4 radians shows its wheel as
        // if at 2, plus a constant 0.02.
        if (c->name == body::kMiddleWheel || c->name == body::kFrontWheel ||
            c->name == body::kBackWheel)
            c->setRotation((body->GetAngle() / 2) * degrees + 0.02);
        else
            c->setRotation(body->GetAngle() * degrees);
    }
}

// ---------------------------------------------------------------- camera and driving input

// The camera's one listener: the level moves by the whole offset, the front background by a
// fraction of its horizontal part (parallax); the sky and the head-up display stay.
void Main::onScroll(ViewportScroll& e) {
    if (!run_) return;
    auto& levelContainer = run_->levelContainer;
    auto& background = run_->background;
    if (levelContainer) {
        levelContainer->x += e.x;
        levelContainer->y += e.y;
    }
    // The divisor is set at every level start; before that (0) the layer has nothing to follow.
    if (e.x != 0 && background && bgDifference > 0) background->x += e.x / bgDifference;
}

namespace {
// The flag a key drives, or nullptr for keys that drive none.
bool* flagOf(Main& main, uint32_t keyCode) {
    // The four arrow flags are static members shared by the class, while space and control belong
    // to this Main.
    switch (keyCode) {
        case engine::Keys::UP:
            return &Main::isUp;
        case engine::Keys::DOWN:
            return &Main::isDown;
        case engine::Keys::RIGHT:
            return &Main::isRight;
        case engine::Keys::LEFT:
            return &Main::isLeft;
        case engine::Keys::SPACE:
            return &main.spacePress;
        case engine::Keys::CONTROL:
            return &main.controlPress;
        default:
            return nullptr;
    }
}
}  // namespace

void Main::keyPressed_handler(engine::KeyboardEvent& e) {
    // Keys without a flag change nothing here but still start the run below.
    if (bool* flag = flagOf(*this, e.keyCode)) *flag = true;
    // Any key starts the run, as a pedal does.
    if (!gameStarted) gameStarted = true;
}

void Main::keyReleased_handler(engine::KeyboardEvent& e) {
    if (bool* flag = flagOf(*this, e.keyCode)) *flag = false;
}

// ---------------------------------------------------------------- head-up display

void Main::setText(const std::shared_ptr<engine::MovieClip>& clip, const char* child,
                   const std::string& text) {
    // A missing clip or field is passed over silently, so callers may hand in a screen that is not
    // there.
    if (!clip) return;
    if (auto field = clip->child<engine::TextField>(child)) field->setText(text);
}

// The argument is not read: both kinds of trick pick from the same texts, with 0 and the last
// index as bounds.
void Main::showTextTrick(bool) { at = randomNumber(0, double(textArray.size()) - 1); }
