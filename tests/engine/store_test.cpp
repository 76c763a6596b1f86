#include "engine/store/Store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Store;
using ::testing::HasSubstr;

const std::string kName = "VellamuntProgress";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("vm-store-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file() const { return folder_ / (kName + ".json"); }

    fs::path folder_;
};

TEST_F(StoreTest, FlushedValuesSurviveIntoTheNextStore) {
    Store saved(folder_.string(), kName);
    EXPECT_EQ(saved.path(), file().string());
    saved.setNumber("currentLevel", 7);
    saved.setNumber("fraction", 0.1);
    saved.setNumber("lost", std::nan(""));  // JSON has no NaN: it reads back absent
    saved.setBool("soundOn", false);
    saved.setBool("done", true);
    saved.setString("player", "Zoë \"the\" driver");
    saved.setNumber("currentCar", 3);
    saved.setString("currentCar", "changed type");
    saved.setNumber("gone", 1);
    saved.remove("gone");
    ASSERT_TRUE(saved.flush());
    saved.setNumber("unsaved", 1);  // changes reach the file only at a flush

    Store loaded(folder_.string(), kName);
    EXPECT_EQ(loaded.getNumber("currentLevel"), 7.0);
    EXPECT_EQ(loaded.getNumber("fraction"), 0.1);
    EXPECT_EQ(loaded.getBool("soundOn"), false);
    EXPECT_EQ(loaded.getBool("done"), true);
    EXPECT_EQ(loaded.getString("player"), "Zoë \"the\" driver");
    EXPECT_EQ(loaded.getString("currentCar"), "changed type");
    for (const std::string key : {"lost", "gone", "unsaved", "neverSet"}) {
        EXPECT_FALSE(loaded.has(key)) << key;
        EXPECT_EQ(loaded.getNumber(key), std::nullopt) << key;
    }
    EXPECT_TRUE(loaded.has("soundOn"));
}

TEST_F(StoreTest, MissingFolderAndFileGiveAnEmptyStoreSilently) {
    const fs::path nested = folder_ / "deeper" / "still";
    ::testing::internal::CaptureStderr();
    Store store(nested.string(), kName);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_FALSE(store.has("currentLevel"));
    EXPECT_TRUE(filesIn(nested).empty()) << "opening must not write";
}

TEST_F(StoreTest, FlushReplacesTheWholeFileAndLeavesNoTempFile) {
    Store store(folder_.string(), kName);
    store.setNumber("selectableLevel", 4);
    ASSERT_TRUE(store.flush());
    store.remove("selectableLevel");
    store.setBool("done", true);
    ASSERT_TRUE(store.flush());

    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{kName + ".json"});
    const auto json = nlohmann::json::parse(readFile(file()));
    EXPECT_EQ(json, nlohmann::json({{"done", true}}));
}

TEST_F(StoreTest, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"currentLevel\": 5, \"soundOn\": fal", "cut short"},
        {"", "empty"},
        {"saved progress", "not JSON"},
        {"[5, true]", "an array"},
        {"42", "a number"},
        {"{\"currentLevel\": 5} trailing", "trailing bytes"},
    };
    for (const auto& [content, what] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeFile(file(), content);

        ::testing::internal::CaptureStderr();
        Store store(folder_.string(), kName);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr(file().string()));
        EXPECT_THAT(log, HasSubstr(kName + ".json.corrupt"));
        EXPECT_FALSE(store.has("currentLevel"));
        EXPECT_EQ(readFile(folder_ / (kName + ".json.corrupt")), content);

        store.setNumber("currentLevel", 2);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(Store(folder_.string(), kName).getNumber("currentLevel"), 2.0);
    }
}

TEST_F(StoreTest, AnEarlierBadFileKeptAsideIsNeverOverwritten) {
    for (const std::string content : {"first bad", "second bad", "third bad"}) {
        writeFile(file(), content);
        ::testing::internal::CaptureStderr();
        Store store(folder_.string(), kName);
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(readFile(folder_ / (kName + ".json.corrupt")), "first bad");
    EXPECT_EQ(readFile(folder_ / (kName + ".json.corrupt.1")), "second bad");
    EXPECT_EQ(readFile(folder_ / (kName + ".json.corrupt.2")), "third bad");
}

TEST_F(StoreTest, AValueOfAnotherTypeReadsAsAbsent) {
    writeFile(file(), R"({"level": "7", "sound": 1, "name": true, "empty": null,
                          "object": {"x": 1}, "list": [1], "count": 3})");
    ::testing::internal::CaptureStderr();
    Store store(folder_.string(), kName);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store.getNumber("level"), std::nullopt);
    EXPECT_EQ(store.getBool("sound"), std::nullopt);
    EXPECT_EQ(store.getString("name"), std::nullopt);
    EXPECT_FALSE(store.has("empty"));
    EXPECT_EQ(store.getNumber("empty"), std::nullopt);
    EXPECT_EQ(store.getNumber("object"), std::nullopt);
    EXPECT_EQ(store.getString("list"), std::nullopt);
    EXPECT_EQ(store.getNumber("count"), 3.0);
    EXPECT_EQ(store.getNumber("sound"), 1.0);
}

TEST_F(StoreTest, AFailedFlushIsReportedAndTheValuesKept) {
    const fs::path inner = folder_ / "inner";
    Store store(inner.string(), kName);
    store.setNumber("currentLevel", 9);
    fs::remove_all(inner);
    writeFile(inner, "a file where the folder was");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(inner.string()));

    fs::remove(inner);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(Store(inner.string(), kName).getNumber("currentLevel"), 9.0);
}

TEST_F(StoreTest, ANameCannotLeadOutOfTheFolder) {
    ::testing::internal::CaptureStderr();
    Store store((folder_ / "inner").string(), "../escape");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::path(store.path()).parent_path(), folder_ / "inner");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(folder_ / "escape.json"));
}

TEST_F(StoreTest, DefaultFolderIsTheUsersDataFolder) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData != nullptr ? oldData : "";
    ::setenv("HOME", folder_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");

    const std::string folder = engine::defaultStoreFolder("VellamuntOrg", "Vellamunt");

    if (oldHome != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
    if (oldData != nullptr) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    EXPECT_EQ(folder.rfind(folder_.string(), 0), 0u) << folder;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_NE(folder.back(), '/');
}

}  // namespace
