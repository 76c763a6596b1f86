// The music: two tracks, each resuming where it last stopped and starting over at its end.
#include "code/Main.h"
#include "engine/sound/SoundSystem.h"

void Main::playMusic() {
    if (soundisplaying || !soundOn) return;
    auto& track = isMusicMenu ? menuSnd : musicSnd;
    if (!track) return;
    musicCh = isMusicMenu ? track->play(pauseMusicPosition2, 0, 0.3) : track->play(pauseMusicPosition, 0, 0.2);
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
    if (soundisplaying && musicCh) (isMusicMenu ? pauseMusicPosition2 : pauseMusicPosition) = musicCh->position();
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
