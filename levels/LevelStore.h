#pragma once

#include <memory>
#include <string>

#include "levels/LevelRecord.h"

// The eighteen level tables, one class-wide slot per level. They are read once from
// <asset dir>/levels/level1.json ... level18.json, by load() at start or, failing that, by the
// first table() or getLevel() from the build's asset folder; that first reading fills only the
// slots nobody has set yet. The slots hold shared tables: a change made through one (a record
// appended to getLevel(3), say) is a change of the level.
class LevelStore {
public:
    static std::shared_ptr<LevelTable> level1;
    static std::shared_ptr<LevelTable> level2;
    static std::shared_ptr<LevelTable> level3;
    static std::shared_ptr<LevelTable> level4;
    static std::shared_ptr<LevelTable> level5;
    static std::shared_ptr<LevelTable> level6;
    static std::shared_ptr<LevelTable> level7;
    static std::shared_ptr<LevelTable> level8;
    static std::shared_ptr<LevelTable> level9;
    static std::shared_ptr<LevelTable> level10;
    static std::shared_ptr<LevelTable> level11;
    static std::shared_ptr<LevelTable> level12;
    static std::shared_ptr<LevelTable> level13;
    static std::shared_ptr<LevelTable> level14;
    static std::shared_ptr<LevelTable> level15;
    static std::shared_ptr<LevelTable> level16;
    static std::shared_ptr<LevelTable> level17;
    static std::shared_ptr<LevelTable> level18;

    // Reads all eighteen tables from assetDir/levels. Loading again from the same folder does
    // nothing; from another folder it replaces every table. A missing or malformed table, one
    // far bigger than a level (over 1,000 records or 2 MB), or one that would cost far more to
    // run (a box meeting over 32 others, over 8 breakable boxes) throws std::runtime_error
    // naming the file (and the record and key where one is at fault) and leaves the slots as
    // they were.
    static void load(const std::string& assetDir);

    // The slot named "level" followed by 1 .. 18; nullptr for any other name.
    static std::shared_ptr<LevelTable> table(const std::string& name);

    // The table of level n, n taken as a whole number modulo 2^32 (fraction cut toward zero,
    // NaN and infinities as 0): the stored table itself for 1 .. 18, a new empty table for any
    // other number.
    static std::shared_ptr<LevelTable> getLevel(double n);

    // Reads one table file, checking it as load() does; throws std::runtime_error on a fault.
    static LevelTable readTable(const std::string& path);

private:
    static std::shared_ptr<LevelTable>* slot(uint32_t n);
    static void ensureLoaded();

    static std::string loadedFrom_;
};
