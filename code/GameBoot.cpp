/*
 * Names the level folder and registers the symbol classes before the root is built, so both are in
 * place when it joins the stage.
 */
#include "code/GameBoot.h"

#include "code/GameClasses.h"
#include "code/Main.h"
#include "engine/app/App.h"
#include "engine/display/Stage.h"
#include "levels/LevelStore.h"

std::shared_ptr<Main> GameBoot::start(engine::App& app) {
    LevelStore::readOnFirstUse(app.options().assetDir);
    GameClasses::registerAll(app.library());
    auto main = std::make_shared<Main>();
    main->name = "root";
    app.run([&] { app.stage().addChild(main); });
    return main;
}
