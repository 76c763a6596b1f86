#include "levels/LevelStore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/io/InputFile.h"
#include "levels/BoxOverlaps.h"

#ifndef VM_ASSET_DIR
// Relative to the working directory; used when the build names no folder.
#define VM_ASSET_DIR "assets"
#endif

std::shared_ptr<LevelTable> LevelStore::level1;
std::shared_ptr<LevelTable> LevelStore::level2;
std::shared_ptr<LevelTable> LevelStore::level3;
std::shared_ptr<LevelTable> LevelStore::level4;
std::shared_ptr<LevelTable> LevelStore::level5;
std::shared_ptr<LevelTable> LevelStore::level6;
std::shared_ptr<LevelTable> LevelStore::level7;
std::shared_ptr<LevelTable> LevelStore::level8;
std::shared_ptr<LevelTable> LevelStore::level9;
std::shared_ptr<LevelTable> LevelStore::level10;
std::shared_ptr<LevelTable> LevelStore::level11;
std::shared_ptr<LevelTable> LevelStore::level12;
std::shared_ptr<LevelTable> LevelStore::level13;
std::shared_ptr<LevelTable> LevelStore::level14;
std::shared_ptr<LevelTable> LevelStore::level15;
std::shared_ptr<LevelTable> LevelStore::level16;
std::shared_ptr<LevelTable> LevelStore::level17;
std::shared_ptr<LevelTable> LevelStore::level18;
std::string LevelStore::folder_;
bool LevelStore::complete_ = false;

namespace {

constexpr uint32_t kLevels = 18;
constexpr double kTwo32 = 4294967296.0;

// The biggest real table has some 150 records in 30 KB; far past these a file is no level.
// Within them, any table builds and runs its first second in a fraction of a second: what a
// level costs grows with how many boxes meet one another (a real level's box meets at most 6
// others) and with its moving bodies, so both are bounded too.
constexpr size_t kMaxRecords = 1000;
constexpr size_t kMaxOverlaps = 32;
// Each breakable box is six moving tiles.
constexpr size_t kMaxBreakableBoxes = 8;
constexpr size_t kMaxBytes = 2 * 1024 * 1024;
// Levels are some 250 m long; past these sizes the physics' single precision breaks down.
constexpr double kMaxPosition = 100000;
constexpr double kMaxHalfExtent = 10000;
constexpr double kMaxRotation = 1000;

using Json = nlohmann::json;

// Reads the keys of one record, naming the file, the record and the key in every complaint.
class RecordReader {
public:
    RecordReader(const std::string& path, size_t index, const Json& record)
        : path_(path), index_(index), record_(record) {}

    std::string text(const char* key) const {
        const Json& v = get(key);
        if (!v.is_string()) fail(key, "must be a string");
        return v.get<std::string>();
    }
    bool flag(const char* key) const {
        const Json& v = get(key);
        if (!v.is_boolean()) fail(key, "must be true or false");
        return v.get<bool>();
    }
    // A number within -limit .. limit.
    double number(const char* key, double limit = kMaxPosition) const {
        const Json& v = get(key);
        if (!v.is_number()) fail(key, "must be a number");
        const double n = v.get<double>();
        // Written as a negated <= so that NaN, which fails every comparison, would be refused too.
        if (!(std::abs(n) <= limit))
            fail(key, "must lie within -" + show(limit) + " .. " + show(limit));
        return n;
    }
    // A half extent: above 0 and at most the limit.
    double extent(const char* key) const {
        // number() has already bounded the value on both sides, so only 0 and the negatives are
        // left to refuse.
        const double n = number(key, kMaxHalfExtent);
        if (!(n > 0)) fail(key, "must be above 0");
        return n;
    }
    int32_t whole(const char* key) const {
        const Json& v = get(key);
        // The parser's own type decides here: 3 passes, but 3.0 is a floating-point value and is
        // refused.
        if (!v.is_number_integer()) fail(key, "must be a whole number");
        const int64_t n = v.get<int64_t>();
        // Compared in 64 bits before narrowing, so 2147483648 is refused instead of turning
        // negative.
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
            fail(key, "is out of range");
        }
        return static_cast<int32_t>(n);
    }
    bool has(const char* key) const { return record_.contains(key); }

    // The limits shown are whole numbers, so the cast only drops the zeros that to_string() would
    // add to a double: 100000, not 100000.000000.
    static std::string show(double n) { return std::to_string(int64_t(n)); }

    [[noreturn]] void fail(const char* key, const std::string& what) const {
        throw std::runtime_error("level table " + path_ + ": record " + std::to_string(index_) +
                                 ", key \"" + key + "\" " + what);
    }

private:
    const Json& get(const char* key) const {
        const auto it = record_.find(key);
        // fail() always throws, so the iterator below is known to point at a value.
        if (it == record_.end()) fail(key, "is missing");
        return *it;
    }

    // References, not copies: the path and the record must outlive the reader, as they do in
    // readTable(), where a reader lasts for one readRecord() call.
    const std::string& path_;
    size_t index_;
    const Json& record_;
};

// The first bad key ends the read with an exception, so no half-filled record gets out. Keys not
// asked for here are ignored.
LevelRecord readRecord(const RecordReader& r) {
    LevelRecord rec;
    rec.name = r.text("name");
    rec.type = r.text("type");
    rec.sensor = r.flag("sensor");
    rec.bodyType = r.whole("bodyType");
    rec.x = r.number("x");
    rec.y = r.number("y");
    rec.width = r.extent("width");
    rec.height = r.extent("height");
    rec.rotation = r.number("rotation", kMaxRotation);
    rec.d = r.whole("d");
    rec.f = r.whole("f");
    rec.rest = r.whole("rest");
    // End points come as a set of four or not at all.
    if (r.has("firstX") || r.has("firstY") || r.has("lastX") || r.has("lastY")) {
        // One of the four keys makes all four required: a record with only firstX fails because
        // firstY is missing. With none of them, the fields stay NaN.
        rec.firstX = r.number("firstX");
        rec.firstY = r.number("firstY");
        rec.lastX = r.number("lastX");
        rec.lastY = r.number("lastY");
        rec.hasEndPoints = true;
    }
    return rec;
}

// A level number as the game passes it: a whole number wrapped to 32 bits, fraction cut toward
// zero, NaN and the infinities taken as 0.
uint32_t levelNumber(double n) {
    // Must come first: fmod of an infinity is NaN, and converting NaN to an integer is undefined.
    if (!std::isfinite(n)) return 0;
    // For example 4294967299 gives 3, and -1.5 is cut to -1 and wraps to 4294967295, which has no
    // slot.
    double m = std::fmod(std::trunc(n), kTwo32);
    if (m < 0) m += kTwo32;
    return static_cast<uint32_t>(m);
}

std::string tablePath(const std::string& assetDir, uint32_t n) {
    return assetDir + "/levels/level" + std::to_string(n) + ".json";
}

}  // namespace

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
    throw std::runtime_error("level table " + path + ": " + why);
}

// The whole file, refused when it is no regular file or bigger than any table.
std::string readLimited(const std::string& path) {
    std::string text, why;
    if (!engine::InputFile::read(path, size_t(kMaxBytes), text, why)) {
        refuse(path, why + (why.rfind("is over", 0) == 0 ? ", more than any level" : ""));
    }
    return text;
}

// Refuses a table whose bodies would cost far more than a level's: too many breakable boxes, or a
// box that meets too many others.
void checkCosts(const std::string& path, const LevelTable& table) {
    const auto breakable = std::count_if(table.begin(), table.end(), [](const LevelRecord& r) {
        return r.type == "rectangle" && r.name == "Box";
    });
    if (size_t(breakable) > kMaxBreakableBoxes) {
        refuse(path, "holds " + std::to_string(breakable) + " breakable boxes, more than the " +
                         std::to_string(kMaxBreakableBoxes) + " a level may have");
    }
    const std::vector<size_t> overlaps = BoxOverlaps::count(table);
    const auto worst = std::max_element(overlaps.begin(), overlaps.end());
    if (worst != overlaps.end() && *worst > kMaxOverlaps) {
        refuse(path, "record " + std::to_string(worst - overlaps.begin()) + " overlaps " +
                         std::to_string(*worst) + " other boxes, more than the " +
                         std::to_string(kMaxOverlaps) + " a box may meet");
    }
}

}  // namespace

LevelTable LevelStore::readTable(const std::string& path) {
    const Json doc = Json::parse(readLimited(path), nullptr, false);
    if (doc.is_discarded()) refuse(path, "is not valid JSON");
    if (!doc.is_array()) refuse(path, "must be an array of records");
    if (doc.size() > kMaxRecords) {
        refuse(path, "holds " + std::to_string(doc.size()) + " records, more than the " +
                         std::to_string(kMaxRecords) + " a level may have");
    }
    LevelTable table;
    table.reserve(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_object()) refuse(path, "record " + std::to_string(i) + " must be an object");
        table.push_back(readRecord(RecordReader(path, i, doc[i])));
    }
    checkCosts(path, table);
    return table;
}

void LevelStore::load(const std::string& assetDir) {
    if (complete_ && folder_ == assetDir) return;
    // Read everything first: a bad file leaves the slots untouched.
    std::array<LevelTable, kLevels> tables;
    for (uint32_t n = 1; n <= kLevels; ++n) tables[n - 1] = readTable(tablePath(assetDir, n));
    // The first folder fills only the slots still empty: a table put in a slot before it (or
    // read from it on first use) keeps its place. Another folder replaces every table.
    const bool first = folder_.empty() || folder_ == assetDir;
    for (uint32_t n = 1; n <= kLevels; ++n) {
        if (first && *slot(n)) continue;
        *slot(n) = std::make_shared<LevelTable>(std::move(tables[n - 1]));
    }
    folder_ = assetDir;
    complete_ = true;
}

void LevelStore::readOnFirstUse(const std::string& assetDir) {
    if (folder_.empty()) folder_ = assetDir;
}

std::shared_ptr<LevelTable> LevelStore::filled(uint32_t n) {
    if (folder_.empty()) load(VM_ASSET_DIR);
    std::shared_ptr<LevelTable>& s = *slot(n);
    if (!s && !complete_) s = std::make_shared<LevelTable>(readTable(tablePath(folder_, n)));
    return s;
}

// Gives the address of the slot, not its table, so load() can fill it and lookups can check a
// number before any file is read. Numbers outside 1 .. 18 give nullptr.
std::shared_ptr<LevelTable>* LevelStore::slot(uint32_t n) {
    static const std::array<std::shared_ptr<LevelTable>*, kLevels> slots{
        &level1,  &level2,  &level3,  &level4,  &level5,  &level6,  &level7,  &level8,  &level9,
        &level10, &level11, &level12, &level13, &level14, &level15, &level16, &level17, &level18};
    return n >= 1 && n <= kLevels ? slots[n - 1] : nullptr;
}

std::shared_ptr<LevelTable> LevelStore::table(const std::string& name) {
    const std::string prefix = "level";
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 2 ||
        name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] == '0') {
        return nullptr;
    }
    uint32_t n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return nullptr;
        n = n * 10 + static_cast<uint32_t>(name[i] - '0');
    }
    return slot(n) == nullptr ? nullptr : filled(n);
}

std::shared_ptr<LevelTable> LevelStore::getLevel(double n) {
    const uint32_t level = levelNumber(n);
    return slot(level) == nullptr ? std::make_shared<LevelTable>() : filled(level);
}
