#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The local key-value store the game keeps its progress in. The store named N is the file
// N.json in the store folder, a JSON object of numbers, booleans and texts. Changes stay in
// memory until flush() writes the whole store at once, so a crash mid-write leaves the old file.
//
// A file that is not a store (not a JSON object, nested deeper than any store is, or far bigger
// than one) is never thrown away: it is renamed to N.json.corrupt (or N.json.corrupt.1, .2, ...)
// with a message, and the store starts empty. A file that is there but cannot be read at all
// (no permission, a folder in its place) is left as it is: the store starts empty and never
// writes over it in this run, since the progress in it may be fine.
class Store {
public:
    // Opens (and reads) the store `name` in `folder`; the folder is made if missing. Temp files
    // of a save that was cut short are removed, unless another copy of the game is saving in
    // the folder right then (saves hold a shared lock on the folder; clearing takes it alone). With
    // `keys` given, only those keys are taken from the file, so the next flush drops any other;
    // what the code sets is kept either way.
    Store(std::string folder, std::string name, std::vector<std::string> keys = {});

    // A key holding null, or nothing, is absent. A value of another type than asked reads as
    // absent too: the file may have been edited by hand or written by another version.
    bool has(const std::string& key) const;
    std::optional<double> getNumber(const std::string& key) const;
    std::optional<bool> getBool(const std::string& key) const;
    std::optional<std::string> getString(const std::string& key) const;

    // JSON has no NaN or infinity: such a number is stored as null and reads back absent. A
    // negative zero is stored as 0.
    void setNumber(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the store out: a temp file in the same folder, fsync, rename over the old file,
    // fsync of the folder. On failure says why on stderr and returns false; the values stay in
    // memory for the next try. Returns false at once for a file that could not be read.
    bool flush();

    // False when the file was there but could not be read: this store then never writes.
    bool canSave() const { return canSave_; }

    std::string path() const;

private:
    const nlohmann::json* find(const std::string& key) const;
    void load();
    void removeStaleTemps() const;
    void keepOnlyKnownKeys();
    void keepAside() const;
    bool writeFile(const std::string& text) const;

    std::string folder_;
    std::string name_;
    std::vector<std::string> keys_;
    bool canSave_ = true;
    nlohmann::json values_ = nlohmann::json::object();
};

// Where stores live when no folder is given: the user's data folder for this app
// (SDL_GetPrefPath), else $HOME/.local/share/vellamunt, else the current folder.
std::string defaultStoreFolder(const std::string& org, const std::string& app);

}  // namespace engine
