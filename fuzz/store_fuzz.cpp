// The store reader on any bytes found in N.json at start, then a save and a second start, as the
// game does at its save points. Opened once as a plain store and once with the game's keys.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/Store.h"
#include "fuzz/FuzzSupport.h"
#include "root/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;

const std::string kName = "VellamuntProgress";
const std::vector<std::string>& kKeys = ProgressKeys::kAll;

void readEveryKey(const engine::Store& store) {
    for (const std::string& key : kKeys) {
        store.has(key);
        store.getNumber(key);
        store.getBool(key);
        store.getString(key);
    }
}

// Removes every file but the store itself: the inputs kept aside as corrupt.
void removeAllBut(const fs::path& folder, const fs::path& keep) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() != keep) fs::remove_all(entry.path());
    }
}

void openSaveAndReopen(const fs::path& folder, const uint8_t* data, size_t size,
                       const std::vector<std::string>& keys) {
    const fs::path file = folder / (kName + ".json");
    removeAllBut(folder, file);
    fuzzWriteFile(file, data, size);
    engine::Store store(folder.string(), kName, keys);
    readEveryKey(store);
    fuzzCheck(store.canSave(), "a regular file never stops the saves");
    // Saved first as it was read, whatever it holds; then with the game's changes.
    fuzzCheck(store.flush(), "a store that was read can be saved as it is");
    store.setNumber(ProgressKeys::currentLevel, 2);
    store.setBool(ProgressKeys::soundOn, false);
    fuzzCheck(store.flush(), "a changed store can be saved");
    removeAllBut(folder, file);
    const engine::Store again(folder.string(), kName, keys);
    fuzzCheck(fs::exists(file) && !fs::exists(folder / (kName + ".json.corrupt")),
              "a saved store reads back whole");
    fuzzCheck(again.getNumber(ProgressKeys::currentLevel) == 2.0, "a saved number reads back");
    fuzzCheck(again.getBool(ProgressKeys::soundOn) == false, "a saved flag reads back");
    readEveryKey(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = fuzzScratchFolder("store");
    openSaveAndReopen(folder, data, size, {});
    openSaveAndReopen(folder, data, size, kKeys);
    return 0;
}
