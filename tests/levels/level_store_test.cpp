// LevelStore: lookup by number and by name, shared tables, and the messages for bad tables.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "levels/LevelStore.h"

namespace {

namespace fs = std::filesystem;

// 2^32, the modulus of the cases below: the fraction is dropped first, then whole multiples of
// 2^32, so 3 * 2^32 + 5 gives level 5 and -(2^32 - 1) gives level 1.
constexpr double kTwo32 = 4294967296.0;

// The slots are static and outlive each test, so a test that changes a table must undo it or load
// another folder. Loading the folder already in place does nothing, so this SetUp alone does not
// repair a changed table.
class LevelStoreTest : public ::testing::Test {
protected:
    void SetUp() override { LevelStore::load(VM_ASSET_DIR); }
};

TEST_F(LevelStoreTest, GetLevelConvertsTheNumberAndHandsOutTheStoredTable) {
    struct Case {
        double n;
        // The address of the slot, not its table, so the comparison uses what the slot holds when
        // the case runs.
        std::shared_ptr<LevelTable>* slot;  // nullptr: a new empty table
    };
    // -0.5 drops to 0, which is no level. 1e300 is a whole multiple of 2^32 as a double, so it
    // also comes out as 0. NaN and the infinities have no whole number to convert and get an empty
    // table too.
    const Case cases[] = {
        {1, &LevelStore::level1},
        {18, &LevelStore::level18},
        {7, &LevelStore::level7},
        {1.9, &LevelStore::level1},
        {2.9, &LevelStore::level2},
        {18.5, &LevelStore::level18},
        {kTwo32 + 1, &LevelStore::level1},
        {kTwo32 + 18, &LevelStore::level18},
        {-(kTwo32 - 1), &LevelStore::level1},
        {3 * kTwo32 + 5, &LevelStore::level5},
        {0, nullptr},
        {19, nullptr},
        {-0.5, nullptr},
        {-1, nullptr},    // 2^32 - 1
        {-3.7, nullptr},  // 2^32 - 3
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
        {-std::numeric_limits<double>::infinity(), nullptr},
        {1e300, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const auto table = LevelStore::getLevel(c.n);
        ASSERT_NE(table, nullptr);
        if (c.slot != nullptr) {
            EXPECT_EQ(table, *c.slot);
            EXPECT_FALSE(table->empty());
        } else {
            EXPECT_TRUE(table->empty());
            // The empty table must be none of the 18 stored ones, or a caller adding to it would
            // change a level.
            for (int n = 1; n <= 18; ++n) EXPECT_NE(table, LevelStore::getLevel(n));
        }
    }
}

TEST_F(LevelStoreTest, EmptyTablesAreNewEachCallAndBelongToTheCaller) {
    const auto a = LevelStore::getLevel(0);
    const auto b = LevelStore::getLevel(0);
    // Both pointers are still held here, so a freed address used again cannot make two separate
    // tables look equal.
    EXPECT_NE(a, b);
    a->push_back(LevelRecord{});
    EXPECT_TRUE(b->empty());
    EXPECT_TRUE(LevelStore::getLevel(0)->empty());
    EXPECT_TRUE(LevelStore::getLevel(19)->empty());
}

TEST_F(LevelStoreTest, ARecordAppendedThroughGetLevelIsPartOfTheLevel) {
    const auto table = LevelStore::getLevel(3);
    const size_t before = table->size();
    LevelRecord extra;
    extra.name = "terrain";
    extra.type = "rectangle";
    extra.x = 42;
    // The pointer is const but the table behind it is not, so the slot, table() and getLevel()
    // must all see this record.
    table->push_back(extra);
    EXPECT_EQ(LevelStore::level3->size(), before + 1);
    EXPECT_EQ(LevelStore::level3->back().x, 42);
    EXPECT_EQ(LevelStore::table("level3")->back().x, 42);
    EXPECT_EQ(LevelStore::getLevel(3.5)->size(), before + 1);
    // Takes the extra record off again, since a repeated load would not. Left in, level 3 would
    // have 129 records and the count test would fail if it ran later in the same process. The
    // checks above are EXPECTs, so this line runs even when one of them fails.
    table->pop_back();
}

TEST_F(LevelStoreTest, TableIsFoundByItsSlotName) {
    EXPECT_EQ(LevelStore::table("level1"), LevelStore::level1);
    EXPECT_EQ(LevelStore::table("level10"), LevelStore::level10);
    EXPECT_EQ(LevelStore::table("level18"), LevelStore::level18);
    // Only the exact slot name matches: no leading zero, other case, sign, space or trailing text.
    // An unknown name gives nullptr, where getLevel() gives a new empty table for an unknown
    // number.
    for (const char* name : {"level0", "level19", "level01", "Level1", "level", "level1x",
                             "level-1", "level 1", "", "lvl1", "level100"}) {
        EXPECT_EQ(LevelStore::table(name), nullptr) << name;
    }
}

TEST_F(LevelStoreTest, LoadsEveryLevelWithItsRecordCountAndAgainDoesNothing) {
    const size_t counts[] = {119, 99,  128, 100, 82,  116, 104, 104, 115,
                             81,  129, 121, 109, 121, 120, 141, 131, 113};
    const auto first = LevelStore::level1;
    LevelStore::load(VM_ASSET_DIR);
    // Compares pointers: a second read of the same files would give equal records in a different
    // table.
    EXPECT_EQ(LevelStore::level1, first);
    for (int n = 1; n <= 18; ++n) {
        EXPECT_EQ(LevelStore::getLevel(n)->size(), counts[n - 1]) << "level " << n;
    }
    const LevelRecord& wall = LevelStore::level18->back();  // level 18's upright left wall
    EXPECT_EQ(wall.name, "terrain");
    EXPECT_EQ(wall.rotation, 0.0);
    EXPECT_TRUE(wall.hasEndPoints);
    const LevelRecord& pickup = LevelStore::level1->front();
    EXPECT_FALSE(pickup.hasEndPoints);
    // A record without end points holds NaN there. NaN is unequal even to itself, so EXPECT_EQ
    // could not check it.
    EXPECT_TRUE(std::isnan(pickup.firstX));
}

// A copy of the real tables in a temporary asset folder, one of them spoilt per case.
class BadTableTest : public LevelStoreTest {
protected:
    void SetUp() override {
        // The real tables go in first, so a refused load has known tables to leave in place.
        LevelStoreTest::SetUp();
        // Process id and test name keep the folders of tests running at the same time apart.
        dir_ = fs::temp_directory_path() /
               ("vm_levels_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "levels");
        // All 18 are copied so that the table a test spoils is the only fault load() can meet.
        for (int n = 1; n <= 18; ++n) {
            const std::string file = "level" + std::to_string(n) + ".json";
            fs::copy_file(fs::path(VM_ASSET_DIR) / "levels" / file, dir_ / "levels" / file,
                          fs::copy_options::overwrite_existing);
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(int n, const std::string& text) {
        // The unnamed stream replaces the old text and closes at the end of this statement, so the
        // file is complete before load() reads it.
        std::ofstream(dir_ / "levels" / ("level" + std::to_string(n) + ".json")) << text;
    }
    // The message load() stops with.
    std::string failure() {
        try {
            LevelStore::load(dir_.string());
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        // Reached only when load() accepted the folder.
        return "";
    }

    fs::path dir_;
};

constexpr const char* kRecord =
    R"({"name":"nos","type":"rectangle","sensor":true,"bodyType":0,"x":1,"y":2,)"
    R"("width":0.5,"height":0.5,"rotation":0.0,"d":1,"f":1,"rest":0})";

// kRecord with one key's value replaced by the given JSON text.
std::string with(const std::string& key, const std::string& value) {
    std::string record = kRecord;
    // Skips the key, its two quotes and the colon, hence + 3. The key must be one that kRecord
    // has.
    const size_t at = record.find("\"" + key + "\":") + key.size() + 3;
    // The old value ends at the next comma or closing brace, so with("width", "0") turns
    // "width":0.5, into "width":0, and the last key works too. No value in kRecord contains either
    // character.
    record.replace(at, record.find_first_of(",}", at) - at, value);
    return record;
}

// n records of kRecord's size, `apart` metres from one another along x (0: all in one place).
std::string records(size_t n, double apart = 2, const std::string& name = "nos") {
    std::string text = "[";
    for (size_t i = 0; i < n; ++i) {
        // At the default spacing x runs 1, 3, 5 and so on, and boxes 0.5 wide never touch. With
        // apart 0 each of n boxes meets the n - 1 others.
        std::string record = with("x", std::to_string(1 + double(i) * apart));
        record.replace(record.find("\"nos\""), 5, "\"" + name + "\"");
        text += (i ? "," : "") + record;
    }
    return text + "]";
}

TEST_F(BadTableTest, MessagesNameTheFileTheRecordAndTheKey) {
    struct Case {
        std::string text;
        std::string says;
    };
    const std::string ok = kRecord;
    // Records count from 0, so the fault after two good ones is in record 2. The substr case drops
    // the closing brace to add more keys. 1e400 is too big for a double and fails in the parser,
    // while -1e300 parses and fails the range check.
    const Case cases[] = {
        {"[" + ok + "," + ok + R"(,{"name":"nos"}])", "record 2, key \"type\" is missing"},
        {"[" + ok + R"(,{"name":"nos","type":"rectangle","sensor":"yes"}])",
         "record 1, key \"sensor\" must be true or false"},
        {R"([{"name":"terrain","type":"rectangle","sensor":false,"bodyType":0,"x":"far"}])",
         "record 0, key \"x\" must be a number"},
        {R"([{"name":"nos","type":"rectangle","sensor":true,"bodyType":0.5}])",
         "record 0, key \"bodyType\" must be a whole number"},
        {"[" + ok.substr(0, ok.size() - 1) + R"(,"firstX":1,"firstY":2,"lastX":3}])",
         "record 0, key \"lastY\" is missing"},
        {"[" + ok + ", 7]", "record 1 must be an object"},
        {"[" + with("width", "0") + "]", "record 0, key \"width\" must be above 0"},
        {"[" + ok + "," + with("height", "-0.1") + "]", "record 1, key \"height\" must be above 0"},
        {"[" + with("width", "1e6") + "]", "key \"width\" must lie within -10000 .. 10000"},
        {"[" + with("x", "-1e300") + "]", "key \"x\" must lie within -100000 .. 100000"},
        {"[" + with("rotation", "1e9") + "]", "key \"rotation\" must lie within"},
        {"[" + with("y", "1e400") + "]", "is not valid JSON"},
        {R"({"records":[]})", "must be an array of records"},
        {"[" + ok + ",", "is not valid JSON"},
    };
    for (const Case& c : cases) {
        write(7, c.text);
        // The same folder is tried for each case, so a refused folder must not count as loaded, or
        // the next call would skip reading it.
        const std::string message = failure();
        EXPECT_NE(message.find("level7.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

// Past these bounds a table would cost far more to build and run than any level: a box that
// meets many others makes a contact with each of them for anything moving there.
TEST_F(BadTableTest, TablesFarBiggerOrCostlierThanALevelAreRefused) {
    struct Case {
        std::string text;
        std::string says;
    };
    // Each case is just past its limit: the brackets around 2097152 spaces make 2097154 bytes, and
    // 34 boxes in one place give each 33 others.
    const Case cases[] = {
        {records(1001), "holds 1001 records, more than the 1000 a level may have"},
        {"[" + std::string(2 * 1024 * 1024, ' ') + "]", "is over 2097152 bytes"},
        {records(34, 0), "record 0 overlaps 33 other boxes, more than the 32 a box may meet"},
        {records(9, 2, "Box"), "holds 9 breakable boxes, more than the 8 a level may have"},
    };
    for (const Case& c : cases) {
        write(9, c.text);
        const std::string message = failure();
        EXPECT_NE(message.find("level9.json"), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // The real level 9 has 115 records, so the refused table never reached the slot.
        EXPECT_EQ(LevelStore::level9->size(), 115u);
    }
    // The limits themselves are allowed.
    for (const std::string& text : {records(1000), records(33, 0), records(8, 2, "Box")}) {
        write(9, text);
        LevelStore::load(dir_.string());
        EXPECT_EQ(LevelStore::level9->size(), nlohmann::json::parse(text).size());
        // Puts another folder in place between rounds. Otherwise the next load of dir_ would count
        // as a repeat and leave the previous text's table in the slot.
        LevelStore::load(VM_ASSET_DIR);
    }
}

TEST_F(BadTableTest, AFolderInPlaceOfATableIsNamed) {
    const fs::path table = dir_ / "levels" / "level15.json";
    fs::remove(table);
    fs::create_directory(table);
    const std::string message = failure();
    EXPECT_NE(message.find(table.string() + ": is a folder"), std::string::npos) << message;
}

TEST_F(BadTableTest, AMissingTableIsNamedAndTheLoadedTablesStay) {
    const auto before = LevelStore::level12;
    fs::remove(dir_ / "levels" / "level12.json");
    const std::string message = failure();
    EXPECT_NE(message.find("level12.json"), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    // The same table object, not merely equal records, must still be in the slot.
    EXPECT_EQ(LevelStore::level12, before);
    EXPECT_EQ(LevelStore::getLevel(12), before);
}

TEST_F(BadTableTest, AGoodCopyLoadsAndReplacesTheTables) {
    write(4, std::string("[") + kRecord + "]");
    LevelStore::load(dir_.string());
    EXPECT_EQ(LevelStore::level4->size(), 1u);
    EXPECT_EQ(LevelStore::level4->front().name, "nos");
    EXPECT_EQ(LevelStore::level4->front().width, 0.5);
    LevelStore::load(VM_ASSET_DIR);  // back to the real tables for the tests after this one
    EXPECT_EQ(LevelStore::level4->size(), 100u);
}

}  // namespace
