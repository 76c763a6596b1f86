/*
 * Turns names into shared sounds, loading through the pool's backend on the first request and
 * answering from the map afterwards. Failures are cached too, as silent sounds, so a missing file
 * is reported once per name until setFolder empties the map.
 */
#include "engine/sound/SoundLibrary.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/sound/ChannelPool.h"

namespace engine {

namespace {

// Library names are plain words; anything that could reach outside the folder is refused.
bool plainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." &&
           name != "..";
}

}  // namespace

SoundLibrary::SoundLibrary(std::weak_ptr<ChannelPool> pool, std::string folder)
    : pool_(std::move(pool)), folder_(std::move(folder)) {}

void SoundLibrary::setFolder(std::string folder) {
    folder_ = std::move(folder);
    sounds_.clear();
}

std::shared_ptr<Sound> SoundLibrary::get(const std::string& name) {
    // The empty slot is created before loading; load() leaves the map alone, so the reference
    // stays good.
    auto& sound = sounds_[name];
    if (!sound) sound = load(name);
    return sound;
}

std::shared_ptr<Sound> SoundLibrary::load(const std::string& name) {
    const std::string path = (std::filesystem::path(folder_) / (name + ".wav")).string();
    std::string error = "not a library sound name";
    int32_t clip = -1;
    double length = 0;
    const auto pool = pool_.lock();
    if (pool && plainName(name)) {
        clip = pool->backend().load(path, error);
        if (clip >= 0) length = pool->backend().length(clip);
    }
    if (clip < 0)
        std::fprintf(stderr, "sound: library sound '%s' (%s): %s; it plays silent\n", name.c_str(),
                     path.c_str(), error.c_str());
    // A failed load still yields a Sound, with clip -1 and length 0, so get() never returns null.
    return std::make_shared<Sound>(pool_, name, clip, length);
}

}  // namespace engine
