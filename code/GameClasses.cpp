/*
 * Binds symbol names to factories, so that the library makes a game class where one is registered.
 * No screen is built during registration: each factory makes a new object, held by a shared
 * pointer, every time it is called.
 */
#include "code/GameClasses.h"

#include "engine/library/Library.h"
#include "promo/BigAdContainerHolder_133.h"
#include "promo/MenuDim.h"
#include "promo/_mobileSmallAd_43.h"
#include "promo/facebookBtn_9.h"
#include "screens/ExitPopup.h"
#include "screens/Instructions.h"
#include "screens/Lost.h"
#include "screens/NoInternetScreen.h"
#include "screens/Options.h"
#include "screens/Pauza.h"
#include "screens/ResultsScreen.h"
#include "screens/ScreenControl.h"
#include "screens/Select.h"
#include "screens/SelectLevel.h"
#include "screens/TitleScreen.h"
#include "screens/levelBtn_30.h"
#include "screens/preloaderScreen_1.h"

namespace {
// T needs a constructor that takes no arguments. The factory captures nothing, so it stays valid
// after this call returns.
template <class T>
void add(engine::Library& library, const char* symbol) {
    library.registerClass(symbol, [] { return std::make_shared<T>(); });
}
}  // namespace

void GameClasses::registerAll(engine::Library& library) {
    add<preloaderScreen_1>(library, "preloaderScreen_1");
    add<BigAdContainerHolder_133>(library, "BigAdContainerHolder_133");
    add<_mobileSmallAd_43>(library, "_mobileSmallAd_43");
    add<facebookBtn_9>(library, "facebookBtn_9");
    add<ScreenControl>(library, "ScreenControl");
    add<Select>(library, "Select");
    add<SelectLevel>(library, "SelectLevel");
    add<levelBtn_30>(library, "levelBtn_30");
    add<TitleScreen>(library, "TitleScreen");
    add<Instructions>(library, "Instructions");
    add<Options>(library, "Options");
    add<Lost>(library, "Lost");
    add<NoInternetScreen>(library, "NoInternetScreen");
    add<Pauza>(library, "Pauza");
    add<ExitPopup>(library, "ExitPopup");
    // ResultsScreen serves two symbols and needs its Kind, which add cannot pass, so both get a
    // factory of their own.
    library.registerClass("Win",
                          [] { return std::make_shared<ResultsScreen>(ResultsScreen::Kind::Win); });
    library.registerClass("Congratulations", [] {
        return std::make_shared<ResultsScreen>(ResultsScreen::Kind::Congratulations);
    });
    // The symbol starts in lower case, unlike its class, so the two spellings must stay different.
    add<MenuDim>(library, "menuDim");
}
