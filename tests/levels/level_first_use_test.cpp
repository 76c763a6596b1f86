// Tables read on first use: nothing is read when the folder is named, each slot is read by the
// first call that asks for it, and a bad table is refused at that call, naming its file, as a
// full load refuses it. In its own program: the slots start empty and no folder is named yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "levels/LevelStore.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecord =
    R"({"name":"nos","type":"rectangle","sensor":true,"bodyType":0,"x":1,"y":2,)"
    R"("width":0.5,"height":0.5,"rotation":0.0,"d":1,"f":1,"rest":0})";

// n copies of kRecord, all in one place (they all meet one another).
std::string stacked(size_t n, const std::string& name = "nos") {
    std::string record = kRecord;
    record.replace(record.find("\"nos\""), 5, "\"" + name + "\"");
    std::string text = "[";
    for (size_t i = 0; i < n; ++i) text += (i ? "," : "") + record;
    return text + "]";
}

TEST(LevelsOnFirstUse, EachTableIsReadWhenFirstAskedForAndABadOneIsRefusedThen) {
    const fs::path dir = fs::temp_directory_path() / ("vm_first_use_" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    for (int n = 1; n <= 18; ++n) {
        const std::string file = "level" + std::to_string(n) + ".json";
        fs::copy_file(fs::path(VM_ASSET_DIR) / "levels" / file, dir / "levels" / file);
    }
    auto write = [&](int n, const std::string& text) {
        std::ofstream(dir / "levels" / ("level" + std::to_string(n) + ".json")) << text;
    };
    // One slot a kind of fault.
    struct Bad {
        int level;
        std::string says;
    };
    const Bad bad[] = {
        {2, "is not valid JSON"},
        {3, "must be an array of records"},
        {4, "record 0, key \"type\" is missing"},
        {5, "cannot be opened"},
        {6, "is a folder"},
        {7, "overlaps 33 other boxes, more than the 32 a box may meet"},
        {8, "holds 9 breakable boxes, more than the 8 a level may have"},
    };
    write(2, std::string("[") + kRecord);
    write(3, "{}");
    write(4, R"([{"name":"nos"}])");
    fs::remove(dir / "levels" / "level5.json");
    fs::remove(dir / "levels" / "level6.json");
    fs::create_directory(dir / "levels" / "level6.json");
    write(7, stacked(34));
    write(8, stacked(9, "Box"));
    auto mine = std::make_shared<LevelTable>();
    LevelStore::level9 = mine;  // a table set before its first use keeps its place

    LevelStore::readOnFirstUse(dir.string());
    EXPECT_EQ(LevelStore::level1, nullptr) << "naming the folder reads nothing";
    EXPECT_EQ(LevelStore::level18, nullptr);

    const auto first = LevelStore::getLevel(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 119u);
    EXPECT_EQ(LevelStore::level1, first);
    EXPECT_EQ(LevelStore::table("level1"), first) << "read once, then the same table";
    EXPECT_EQ(LevelStore::level10, nullptr) << "only the table asked for is read";
    EXPECT_EQ(LevelStore::getLevel(9), mine);
    EXPECT_EQ(LevelStore::table("level10"), LevelStore::level10);
    EXPECT_NE(LevelStore::level10, nullptr);

    for (const Bad& b : bad) {
        SCOPED_TRACE(b.level);
        const std::string file = "level" + std::to_string(b.level) + ".json";
        for (int attempt = 0; attempt < 2; ++attempt) {  // refused again, never half read
            try {
                LevelStore::getLevel(b.level);
                ADD_FAILURE() << "no fault reported";
            } catch (const std::runtime_error& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find((dir / "levels" / file).string()), std::string::npos)
                    << message;
                EXPECT_NE(message.find(b.says), std::string::npos) << message;
            }
        }
    }

    // Another folder named later changes nothing: the tables come from one folder.
    LevelStore::readOnFirstUse(VM_ASSET_DIR);
    EXPECT_THROW(LevelStore::getLevel(2), std::runtime_error);
    fs::remove_all(dir);
}

}  // namespace
