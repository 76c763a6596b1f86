#pragma once

#include <memory>
#include <string>

#include "levels/LevelRecord.h"

// The eighteen level tables, one class-wide slot per level, read from
// <asset dir>/levels/level1.json ... level18.json: all at once by load(), or each by the first
// table() or getLevel() that asks for it once readOnFirstUse() has named the folder (the game
// starts so: the title needs no table). With neither, the first table() or getLevel() loads all
// of them from the build's asset folder. A reading fills only the slots nobody has set yet. The
// slots hold shared tables: a change made through one (a record appended to getLevel(3), say) is
// a change of the level.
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

    // Names assetDir/levels as the folder the tables come from, reading none of them: each slot
    // still empty gets its table at the first table() or getLevel() of it, which throws as
    // load() does for a bad file (naming it) and leaves the slot empty. Does nothing once a
    // folder is named, by this or by load().
    static void readOnFirstUse(const std::string& assetDir);

    // The slot named "level" followed by 1 .. 18; nullptr for any other name. Read on first use
    // (see readOnFirstUse), it may throw std::runtime_error for a bad table.
    static std::shared_ptr<LevelTable> table(const std::string& name);

    // The table of level n, n taken as a whole number modulo 2^32 (fraction cut toward zero,
    // NaN and infinities as 0): the stored table itself for 1 .. 18, a new empty table for any
    // other number.
    static std::shared_ptr<LevelTable> getLevel(double n);

    // Reads one table file, checking it as load() does; throws std::runtime_error on a fault.
    static LevelTable readTable(const std::string& path);

private:
    static std::shared_ptr<LevelTable>* slot(uint32_t n);
    // Slot n as table() and getLevel() hand it out: filled first if it is to be.
    static std::shared_ptr<LevelTable> filled(uint32_t n);

    static std::string folder_;  // where the tables come from; empty before any is named
    static bool complete_;       // every table of folder_ read
};
