#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// The local key-value store the game keeps its progress in. The store named N is the file
// N.json in the store folder, a JSON object of numbers, booleans and texts. Changes stay in
// memory until flush() writes the whole store at once, so a crash mid-write leaves the old file.
//
// A file that cannot be read as an object is never thrown away: it is renamed to
// N.json.corrupt (or N.json.corrupt.1, .2, ...) with a message, and the store starts empty.
class Store {
public:
    // Opens (and reads) the store `name` in `folder`; the folder is made if missing.
    Store(std::string folder, std::string name);

    // A key holding null, or nothing, is absent. A value of another type than asked reads as
    // absent too: the file may have been edited by hand or written by another version.
    bool has(const std::string& key) const;
    std::optional<double> getNumber(const std::string& key) const;
    std::optional<bool> getBool(const std::string& key) const;
    std::optional<std::string> getString(const std::string& key) const;

    // JSON has no NaN or infinity: such a number is stored as null and reads back absent.
    void setNumber(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the store out: a temp file in the same folder, fsync, rename over the old file,
    // fsync of the folder. On failure says why on stderr and returns false; the values stay in
    // memory for the next try.
    bool flush();

    std::string path() const;

private:
    const nlohmann::json* find(const std::string& key) const;
    void load();
    void keepAside() const;
    bool writeFile(const std::string& text) const;

    std::string folder_;
    std::string name_;
    nlohmann::json values_ = nlohmann::json::object();
};

// Where stores live when no folder is given: the user's data folder for this app
// (SDL_GetPrefPath), else $HOME/.local/share/vellamunt, else the current folder.
std::string defaultStoreFolder(const std::string& org, const std::string& app);

}  // namespace engine
