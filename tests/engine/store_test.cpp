/*
 * Runs Store against real files in a scratch folder and checks what the getters return, what lies
 * in the folder and what went to stderr. Values travel from the setters through flush() into one
 * JSON file, and another Store opened on the same folder reads them back. Bad files and leftovers
 * are planted before a Store is constructed, because loading, setting aside and clearing up happen
 * in the constructor. Two tests fork a child that saves in a loop while the parent kills it or
 * keeps opening the same folder.
 */
#include "engine/store/Store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Store;
using ::testing::HasSubstr;

// Base of the file names looked for in the folder: the store's file adds ".json", and temp files
// and files kept aside add their endings after that.
const std::string kName = "VellamuntProgress";

// A file that cannot be opened gives "", the same as an empty one, so a test for which the
// difference matters has to check existence as well.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the whole text is in the
// file before a Store opens it. A failed write is not reported.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted because directory_iterator gives no fixed order. Subfolders are listed too, but not what
// they hold.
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
        // The test's name and the process id keep test processes running side by side out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("vm-store-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        // A process that died before TearDown may have left a folder under the same name, since
        // process ids are used again.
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
    // 0.1 has no exact binary form, so the plain equality after loading holds only if the written
    // digits lead back to the same double.
    saved.setNumber("fraction", 0.1);
    saved.setNumber("lost", std::nan(""));  // JSON has no NaN: it reads back absent
    saved.setBool("soundOn", false);
    saved.setBool("done", true);
    // The quotes need escaping in JSON and the ë takes two bytes in UTF-8; both must come back
    // unchanged.
    saved.setString("player", "Zoë \"the\" driver");
    saved.setNumber("currentCar", 3);
    // A key holds one value: the string takes the place of the number 3 set just before.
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
    // One key for each way to be absent: written as NaN, removed before the flush, set after it,
    // and not set at all. has() and the getter must agree on each.
    for (const std::string key : {"lost", "gone", "unsaved", "neverSet"}) {
        EXPECT_FALSE(loaded.has(key)) << key;
        EXPECT_EQ(loaded.getNumber(key), std::nullopt) << key;
    }
    EXPECT_TRUE(loaded.has("soundOn"));
}

// A first start is no failure, so both missing folder levels are created without a message.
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

    // Comparing the whole listing, not just looking for the file, is what shows that no temp file
    // stayed behind.
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{kName + ".json"});
    const auto json = nlohmann::json::parse(readFile(file()));
    // nlohmann reads a list of pairs that start with a string as an object, so this is {"done":
    // true}. The removed key must be gone from the file as well.
    EXPECT_EQ(json, nlohmann::json({{"done", true}}));
}

// `depth` arrays one inside the other, under a key of the store's object.
std::string nested(size_t depth) {
    // nested(2) gives {"currentLevel": [[]]}. The object itself counts as a level too, so
    // nested(31) is 32 levels deep and still loads, while nested(32) is 33 deep and is refused.
    return "{\"currentLevel\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(StoreTest, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    // A file is taken whole or not at all: the cut-short and the trailing-bytes cases both hold a
    // readable currentLevel of 5, yet nothing of it may be loaded. The last case is 1,048,576
    // letters plus 11 bytes around them.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"currentLevel\": 5, \"soundOn\": fal", "cut short"},
        {"", "empty"},
        {"saved progress", "not JSON"},
        {"[5, true]", "an array"},
        {"42", "a number"},
        {"{\"currentLevel\": 5} trailing", "trailing bytes"},
        {"{\"player\": \"Zo\xff\"}", "a text that is not UTF-8"},
        {nested(100000), "nested 100,000 deep, which saving would recurse through"},
        {nested(32), "nested one level past the bound"},
        {"[" + nested(0) + "]", "the object one level down"},
        {"{\"pad\": \"" + std::string(1 << 20, 'x') + "\"}", "over a megabyte"},
    };
    for (const auto& [content, what] : cases) {
        SCOPED_TRACE(what);
        // SetUp runs once for the whole test, so each case empties the folder itself. Otherwise
        // the second bad file would find ".corrupt" taken and get a numbered name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeFile(file(), content);

        ::testing::internal::CaptureStderr();
        Store store(folder_.string(), kName);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr(file().string()));
        EXPECT_THAT(log, HasSubstr(kName + ".json.corrupt"));
        EXPECT_FALSE(store.has("currentLevel"));
        // The copy kept aside must hold the same bytes, so that whatever can be recovered from it
        // still can be.
        EXPECT_EQ(readFile(folder_ / (kName + ".json.corrupt")), content);

        // With the bad file out of the way the store works as usual: a save succeeds and the next
        // store reads it.
        store.setNumber("currentLevel", 2);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(Store(folder_.string(), kName).getNumber("currentLevel"), 2.0);
    }
}

TEST_F(StoreTest, NestingWithinTheBoundLoadsAndSaves) {
    writeFile(file(), nested(31));
    ::testing::internal::CaptureStderr();
    Store store(folder_.string(), kName);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(store.has("currentLevel"));
    EXPECT_TRUE(store.flush());
    // No getter returns an array, yet the value must still be in the file after the flush. Parsed
    // values are compared, so spacing does not matter.
    EXPECT_EQ(nlohmann::json::parse(readFile(file())), nlohmann::json::parse(nested(31)));
}

// The file stands where it was, is not kept aside, and no save replaces it.
void expectLeftAlone(Store& store, const fs::path& file, const std::string& log) {
    EXPECT_THAT(log, HasSubstr(file.string()));
    EXPECT_THAT(log, HasSubstr("left as it is"));
    // Takes the log the caller captured around the constructor. These are EXPECT checks, so the
    // caller goes on to its own even if one fails.
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
    EXPECT_FALSE(store.canSave());
    // The change gives flush() something to write, so the false that follows is a refusal to save.
    store.setNumber("currentLevel", 3);
    EXPECT_FALSE(store.flush());
}

TEST_F(StoreTest, SomethingUnreadableInPlaceOfTheFileIsLeftAsItIs) {
    struct Case {
        std::string what;
        // Returns void because the ASSERT in the pipe's case needs that. A failure there leaves
        // the lambda alone, not the test.
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"a folder",
         [](const fs::path& p) {
             fs::create_directories(p);
             writeFile(p / "inside", "kept");
         },
         fs::file_type::directory},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.make(file());

        ::testing::internal::CaptureStderr();
        // Opening a pipe for reading in the ordinary way waits for a writer, and there is none
        // here, so a constructor that did so would hang instead of failing a check.
        Store store(folder_.string(), kName);
        const std::string log = ::testing::internal::GetCapturedStderr();
        expectLeftAlone(store, file(), log);
        // symlink_status looks at the entry without opening it, which matters for the pipe.
        EXPECT_EQ(fs::symlink_status(file()).type(), c.type);
        EXPECT_EQ(filesIn(folder_), std::vector<std::string>{kName + ".json"});
        if (c.type == fs::file_type::directory) {
            EXPECT_EQ(readFile(file() / "inside"), "kept");
        }
    }
}

TEST_F(StoreTest, AFileWithoutReadPermissionIsLeftAsItIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its mode";
    const std::string progress = R"({"currentLevel": 9, "done": true})";
    writeFile(file(), progress);
    // The file's contents are good JSON; the mode alone keeps the store from them.
    fs::permissions(file(), fs::perms::none);

    ::testing::internal::CaptureStderr();
    Store store(folder_.string(), kName);
    const std::string log = ::testing::internal::GetCapturedStderr();
    expectLeftAlone(store, file(), log);
    EXPECT_THAT(log, HasSubstr("Permission denied"));

    // The rights have to come back first, or readFile would give "" and the comparison would fail
    // whatever the file holds.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(file()), progress);
}

TEST_F(StoreTest, TempFilesOfASaveCutShortGoAtTheNextStart) {
    // The flag says whether opening the store removes the file. The two that go have the store's
    // own file name, ".tmp-" and six letters or digits; the others differ in one of these parts.
    const std::vector<std::pair<std::string, bool>> planted = {
        {kName + ".json.tmp-a1B2c3", true},      // a temp file of this store
        {kName + ".json.tmp-ZZZZZZ", true},      // another
        {"Other.json.tmp-a1B2c3", false},        // another store's
        {kName + ".json.tmp-notes.txt", false},  // not a name a save gives
        {kName + ".json.tmp-", false},          {kName + ".json.corrupt", false},
    };
    for (const auto& [name, _] : planted) writeFile(folder_ / name, "{\"currentLevel\": ");
    fs::create_directory(folder_ / (kName + ".json.tmp-folder"));  // not a file: stays
    writeFile(file(), R"({"currentLevel": 6})");

    ::testing::internal::CaptureStderr();
    Store store(folder_.string(), kName);
    // Two of the six planted files; the folder with a matching start is not counted.
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("removed 2 temp file(s)"));
    // Clearing up must not disturb loading: the value comes from the real file, not from the
    // cut-off text in the temp files.
    EXPECT_EQ(store.getNumber("currentLevel"), 6.0);
    for (const auto& [name, removed] : planted)
        EXPECT_EQ(fs::exists(folder_ / name), !removed) << name;
    EXPECT_TRUE(fs::is_directory(folder_ / (kName + ".json.tmp-folder")));
}

TEST_F(StoreTest, OnlyTheOwnersKeysAreTakenFromTheFile) {
    writeFile(file(), R"({"currentLevel": 4, "done": true, "cheat": 99,
                          "deep": {"x": [1, {"y": 2}]}, "": "no name"})");
    ::testing::internal::CaptureStderr();
    // The third argument lists the keys the store accepts. soundOn is accepted but not in the
    // file, which is no error.
    Store store(folder_.string(), kName, {"currentLevel", "soundOn", "done"});
    // The three are cheat, deep and the empty name. deep counts once, whatever is nested inside
    // it.
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("holds 3 key(s)"));
    EXPECT_EQ(store.getNumber("currentLevel"), 4.0);
    for (const std::string key : {"cheat", "deep", ""}) EXPECT_FALSE(store.has(key)) << key;

    store.setBool("soundOn", false);
    ASSERT_TRUE(store.flush());
    // The refused keys are gone from the file after a save, not merely hidden from the getters.
    // nlohmann compares 4 and 4.0 as equal, so the way the number is written does not matter.
    EXPECT_EQ(nlohmann::json::parse(readFile(file())),
              nlohmann::json({{"currentLevel", 4}, {"done", true}, {"soundOn", false}}));
}

// A child saves over and over and is killed at a random moment; whatever it was doing, the
// file holds one whole save, and the next start clears away its temp files.
TEST_F(StoreTest, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
    const size_t padding = 64 * 1024;  // a save of some length, so kills land inside writes
    {
        // A whole file exists before the first kill, so even a child killed before its first save
        // leaves something to parse.
        Store first(folder_.string(), kName);
        first.setNumber("currentLevel", 0);
        first.setString("pad", std::string(padding, 'a'));
        ASSERT_TRUE(first.flush());
    }
    // The fixed seed repeats the same pauses in each run of the test, though where a kill lands
    // still depends on the machine.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pause(0, 20000);
    int32_t lastSeen = 0;
    int32_t cutShort = 0;  // rounds whose kill left a temp file: the kills that tested something
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child's loop has no way out except the kill, so it never gets to TearDown, which
        // would delete the folder under the parent.
        if (child == 0) {
            std::freopen("/dev/null", "w", stderr);
            Store store(folder_.string(), kName);
            // fork copies lastSeen, so the child counts on from the last number found on disk and
            // the numbers in the file can only grow.
            for (int32_t n = lastSeen + 1;; ++n) {
                store.setNumber("currentLevel", n);
                // The letter follows from the number: 27 gives 27 % 26 = 1, so 'b'. A file with
                // the number of one save and the padding of another is caught by this.
                store.setString("pad", std::string(padding, char('a' + n % 26)));
                store.flush();
            }
        }
        ::usleep(useconds_t(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone means that nothing changes the file while it is read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // With exceptions turned off, broken text gives a discarded value, which is_object()
        // answers with false.
        const auto saved = nlohmann::json::parse(readFile(file()), nullptr, false);
        ASSERT_TRUE(saved.is_object()) << "round " << round;
        const int32_t n = saved.value("currentLevel", -1);
        // Equal is allowed: the kill may come before the child's first save of the round has taken
        // effect.
        EXPECT_GE(n, lastSeen) << "round " << round;
        EXPECT_EQ(saved.value("pad", ""), std::string(padding, char('a' + n % 26)));
        lastSeen = n;
        cutShort += filesIn(folder_).size() > 1 ? 1 : 0;
    }
    // Reported and not asserted, because the count depends on timing.
    RecordProperty("killsDuringAWrite", cutShort);
    ::testing::internal::CaptureStderr();
    Store after(folder_.string(), kName);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(after.getNumber("currentLevel"), double(lastSeen));
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{kName + ".json"});
}

// A second copy of the game started beside one that is saving must not take the first copy's
// temp file for one left by a save cut short: the child saves over and over while this process
// opens the store again and again; every save of the child succeeds.
TEST_F(StoreTest, ASecondCopyLeavesTheTempFileOfASaveUnderWayAlone) {
    const size_t padding = 256 * 1024;  // a save of some length, so opens land inside writes
    const int saves = 150;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        Store store(folder_.string(), kName);
        int failed = 0;
        for (int32_t n = 0; n < saves; ++n) {
            store.setNumber("currentLevel", n);
            store.setString("pad", std::string(padding, char('a' + n % 26)));
            // The count becomes the exit status, capped at 100 because a status keeps only eight
            // bits. _exit skips the test framework, so the child does not run TearDown.
            failed += store.flush() ? 0 : 1;
        }
        ::_exit(std::min(failed, 100));
    }
    int32_t opens = 0;
    int32_t besideATemp = 0;  // opens that found a save under way: the ones that tested something
    int status = 0;
    ::testing::internal::CaptureStderr();
    // WNOHANG gives 0 while the child runs and its pid once it has ended, so the loop lasts as
    // long as the saves do.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        besideATemp += filesIn(folder_).size() > 1 ? 1 : 0;
        Store second(folder_.string(), kName);
        ++opens;
    }
    ::testing::internal::GetCapturedStderr();
    RecordProperty("opensBesideASave", besideATemp);
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of the first copy failed (" << opens << " opens)";
    // With no copy saving, a temp file is one of a save cut short, and goes.
    writeFile(folder_ / (kName + ".json.tmp-a1B2c3"), "{");
    ::testing::internal::CaptureStderr();
    Store after(folder_.string(), kName);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("removed 1 temp file(s)"));
    EXPECT_EQ(after.getNumber("currentLevel"), double(saves - 1));
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{kName + ".json"});
}

TEST_F(StoreTest, AnEarlierBadFileKeptAsideIsNeverOverwritten) {
    // Each round can plant a file under the same name because opening the store moved the one
    // before it aside.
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
    // The file is valid JSON, so nothing is set aside or logged; only the single value is refused.
    // "7" is not turned into 7, nor 1 into true.
    writeFile(file(), R"({"level": "7", "sound": 1, "name": true, "empty": null,
                          "object": {"x": 1}, "list": [1], "count": 3})");
    ::testing::internal::CaptureStderr();
    Store store(folder_.string(), kName);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store.getNumber("level"), std::nullopt);
    EXPECT_EQ(store.getBool("sound"), std::nullopt);
    EXPECT_EQ(store.getString("name"), std::nullopt);
    // A null counts as absent for has() too, unlike a value of an unexpected type.
    EXPECT_FALSE(store.has("empty"));
    EXPECT_EQ(store.getNumber("empty"), std::nullopt);
    EXPECT_EQ(store.getNumber("object"), std::nullopt);
    EXPECT_EQ(store.getString("list"), std::nullopt);
    EXPECT_EQ(store.getNumber("count"), 3.0);
    // The value getBool refused is still there for the getter of its own type.
    EXPECT_EQ(store.getNumber("sound"), 1.0);
}

TEST_F(StoreTest, AFailedFlushIsReportedAndTheValuesKept) {
    const fs::path inner = folder_ / "inner";
    Store store(inner.string(), kName);
    store.setNumber("currentLevel", 9);
    fs::remove_all(inner);
    // A plain file where the folder should be makes the save fail for root as well, which taking
    // rights away would not.
    writeFile(inner, "a file where the folder was");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(inner.string()));

    fs::remove(inner);
    // The folder no longer exists at this point, so flush() has to create it again before it
    // writes the value it kept.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(Store(inner.string(), kName).getNumber("currentLevel"), 9.0);
}

TEST_F(StoreTest, ANameCannotLeadOutOfTheFolder) {
    ::testing::internal::CaptureStderr();
    Store store((folder_ / "inner").string(), "../escape");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::path(store.path()).parent_path(), folder_ / "inner");
    EXPECT_TRUE(store.flush());
    // This is where "../escape" would land if it were joined to the inner folder as it stands.
    EXPECT_FALSE(fs::exists(folder_ / "escape.json"));
}

TEST_F(StoreTest, DefaultFolderIsTheUsersDataFolder) {
    const char* oldHome = std::getenv("HOME");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData != nullptr ? oldData : "";
    ::setenv("HOME", folder_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");

    const std::string folder = engine::defaultStoreFolder("VellamuntOrg", "Vellamunt");

    if (oldHome != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
    if (oldData != nullptr) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    // rfind with position 0 tests for a prefix: the folder must lie under the HOME set above.
    EXPECT_EQ(folder.rfind(folder_.string(), 0), 0u) << folder;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_NE(folder.back(), '/');
}

}  // namespace
