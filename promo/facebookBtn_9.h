#pragma once
#include "engine/display/Event.h"
#include "engine/display/MovieClip.h"

// The social page button that the art places on the selection screens: a click anywhere on it
// opens the maker's page on a social network (the setting socialPage) outside the app. It
// plays no sound and answers whether or not the app has focus. It sets itself up when its
// first frame shows and takes its handlers off when it leaves the stage.
class facebookBtn_9 : public engine::MovieClip {
public:
    facebookBtn_9();

    void faceB(engine::Event& click);
    void deleteG(engine::Event& removed);

private:
    void onFirstFrame();
};
