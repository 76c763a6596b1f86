// A level slot set before the tables are first read keeps its table. In its own program: every
// other test reads the tables first.
#include <gtest/gtest.h>

#include <memory>

#include "levels/LevelStore.h"

namespace {

TEST(LevelSlots, ATableSetBeforeTheFirstLoadIsWhatGetLevelHandsOut) {
    auto mine = std::make_shared<LevelTable>(1);
    mine->front().name = "mine";
    LevelStore::level5 = mine;

    EXPECT_EQ(LevelStore::getLevel(5), mine);  // this call reads the tables
    EXPECT_EQ(LevelStore::table("level5"), mine);
    EXPECT_EQ(LevelStore::level4->size(), 100u) << "the other slots get their tables";
    EXPECT_EQ(LevelStore::getLevel(6), LevelStore::level6);

    LevelStore::load(VM_ASSET_DIR);  // the same folder again: nothing changes
    EXPECT_EQ(LevelStore::getLevel(5), mine);

    // After the first load a slot still holds whatever was last put in it.
    auto later = std::make_shared<LevelTable>();
    LevelStore::level18 = later;
    EXPECT_EQ(LevelStore::getLevel(18), later);
    EXPECT_EQ(LevelStore::getLevel(18.5), later);
}

}  // namespace
