#include "code/GameClasses.h"

#include "engine/library/Library.h"
#include "promo/BigAdContainerHolder_133.h"
#include "promo/MenuDim.h"
#include "promo/_mobileSmallAd_43.h"
#include "promo/facebookBtn_9.h"
#include "screens/ScreenControl.h"
#include "screens/Select.h"
#include "screens/SelectLevel.h"
#include "screens/levelBtn_30.h"
#include "screens/preloaderScreen_1.h"

namespace {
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
    add<MenuDim>(library, "menuDim");
}
