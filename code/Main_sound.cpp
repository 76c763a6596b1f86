// The music: two tracks, each resuming where it last stopped and starting over at its end.
#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/sound/SoundSystem.h"
#include "root/TruckTable.h"

void Main::playMusic() {
    // The flag keeps a second call from laying another copy of the track over the one playing.
    if (soundisplaying || !soundOn) return;
    auto& track = isMusicMenu ? menuSnd : musicSnd;
    if (!track) return;
    // Each track has its own stored position, so switching away and back picks it up where it was
    // left.
    musicCh = isMusicMenu ? track->play(pauseMusicPosition2, 0, game::kMenuMusicVolume)
                          : track->play(pauseMusicPosition, 0, game::kGameMusicVolume);
    soundisplaying = true;
    hookMusicEnd();
}

void Main::stopMusic() {
    // A channel already stopped remembered its track's position when it stopped.
    if (!musicCh || !soundisplaying) return;
    (isMusicMenu ? pauseMusicPosition2 : pauseMusicPosition) = musicCh->position();
    // The end hook is cleared before the stop, so that stopping cannot lead to soundComplete,
    // which would start the track again.
    musicCh->onComplete(nullptr);
    musicCh->stop();
    soundisplaying = false;
}

void Main::switchMusic(bool menu) {
    if (isMusicMenu == menu) return;
    // The position must be stored before isMusicMenu changes, or it would land in the other
    // track's variable.
    if (soundisplaying && musicCh)
        (isMusicMenu ? pauseMusicPosition2 : pauseMusicPosition) = musicCh->position();
    isMusicMenu = menu;
    if (musicCh) {
        musicCh->onComplete(nullptr);
        musicCh->stop();
    }
    soundisplaying = false;
    // When muted this returns at once, but the choice of track is kept for the next unmute.
    playMusic();
}

void Main::soundComplete() {
    auto& track = isMusicMenu ? menuSnd : musicSnd;
    if (!track) return;
    // Starts at 0, not at the stored position, and the new channel needs its own end hook to keep
    // the music going.
    musicCh = track->play(0, 0, isMusicMenu ? game::kMenuMusicVolume : game::kGameMusicVolume);
    hookMusicEnd();
}

void Main::hookMusicEnd() {
    if (musicCh) musicCh->onComplete([this] { soundComplete(); });
}

void Main::restartEngineLoops() {
    using namespace game;
    // The flags say what should be heard even while muted, so only loops that belong to the
    // present state return.
    if (idleSndIsPlaying && idleSnd)
        idleCh = idleSnd->play(kLoopOffsetMs, kLoopRepeats, kEngineVolume);
    auto& acc = accSoundOf(currentCar);
    if (isAcc && acc) accCh = acc->play(kLoopOffsetMs, kLoopRepeats, kEngineVolume);
}

void Main::pSound() {
    if (!soundOn) {
        soundOn = true;
        playMusic();
        restartEngineLoops();
        playClick();
    } else {
        playClick();
        soundOn = false;
        // stopMusic goes first because it reads the channel's position, which must happen before
        // everything is stopped.
        stopMusic();
        stopAllSound();
    }
}

void Main::onSwipeSound(engine::GestureEvent& e) {
    // A swipe towards the state already set does nothing, unlike the button, which toggles every
    // time.
    const bool turnOn = e.offsetX == 1 && !soundOn;
    const bool turnOff = e.offsetX == -1 && soundOn;
    if (!turnOn && !turnOff) return;
    pSound();
    if (optionsScreen)
        if (auto toggle = optionsScreen->child<engine::MovieClip>("instructionsSound"))
            toggle->gotoAndStop(soundOn ? 1 : 2);
}

void Main::processSound() {
    // The button's art turns to its other state: frame 1 sound on, frame 2 muted.
    if (run_ && run_->interfata)
        if (auto b = run_->interfata->child<engine::MovieClip>("soundBtn"))
            b->gotoAndStop(b->currentFrame() == 1 ? 2 : 1);
    pSound();
}

std::shared_ptr<engine::Sound>& Main::accSoundOf(double car) {
    return TruckTable::of(car).engineLoop == EngineLoop::Tank ? accSnd2 : accSnd;
}
