#pragma once
#include <filesystem>

// A new, empty folder of the run's own under the system's temp folder, removed with all it
// holds when the object goes. A headless run given no --store keeps its progress here, so a
// script never reads or writes the player's saved game.
class ScratchFolder {
public:
    // Throws std::filesystem::filesystem_error when no folder can be made.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
