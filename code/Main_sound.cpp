// The music: two tracks, each resuming where it last stopped and starting over at its end.
#include "code/Main.h"
#include "engine/app/Services.h"
#include "engine/sound/SoundSystem.h"

void Main::playMusic() {
    if (soundisplaying || !soundOn) return;
    auto& track = isMusicMenu ? menuSnd : musicSnd;
    if (!track) return;
    musicCh = isMusicMenu ? track->play(pauseMusicPosition2, 0, 0.3)
                          : track->play(pauseMusicPosition, 0, 0.2);
    soundisplaying = true;
    hookMusicEnd();
}

void Main::stopMusic() {
    if (!musicCh) return;
    (isMusicMenu ? pauseMusicPosition2 : pauseMusicPosition) = musicCh->position();
    musicCh->onComplete(nullptr);
    musicCh->stop();
    soundisplaying = false;
}

void Main::switchMusic(bool menu) {
    if (isMusicMenu == menu) return;
    if (soundisplaying && musicCh)
        (isMusicMenu ? pauseMusicPosition2 : pauseMusicPosition) = musicCh->position();
    isMusicMenu = menu;
    if (musicCh) {
        musicCh->onComplete(nullptr);
        musicCh->stop();
    }
    soundisplaying = false;
    playMusic();
}

void Main::soundComplete() {
    auto& track = isMusicMenu ? menuSnd : musicSnd;
    if (!track) return;
    musicCh = track->play(0, 0, isMusicMenu ? 0.3 : 0.2);
    hookMusicEnd();
}

void Main::hookMusicEnd() {
    if (musicCh) musicCh->onComplete([this] { soundComplete(); });
}

void Main::restartEngineLoops() {
    if (idleSndIsPlaying && idleSnd) idleCh = idleSnd->play(80, 99999, 0.4);
    auto& acc = currentCar == 3 ? accSnd2 : accSnd;
    if (isAcc && acc) accCh = acc->play(80, 99999, 0.4);
}

void Main::pSound() {
    auto* sound = engine::Services::get().sound;
    if (!soundOn) {
        soundOn = true;
        playMusic();
        restartEngineLoops();
        if (btnSnd) btnCh = btnSnd->play(0, 0, 1);
    } else {
        if (btnSnd) btnCh = btnSnd->play(0, 0, 1);
        soundOn = false;
        stopMusic();
        if (sound) sound->stopAll();
    }
}

void Main::processSound() {
    // The button's art turns to its other state: frame 1 sound on, frame 2 muted.
    if (interfata)
        if (auto b = interfata->child<engine::MovieClip>("soundBtn"))
            b->gotoAndStop(b->currentFrame() == 1 ? 2 : 1);
    pSound();
}
