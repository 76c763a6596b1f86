#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/sound/Sound.h"

namespace engine {

class ChannelPool;

// The library sounds by name: the sound NAME is the file NAME.wav in the sound folder.
class SoundLibrary {
public:
    SoundLibrary(std::weak_ptr<ChannelPool> pool, std::string folder);

    const std::string& folder() const { return folder_; }
    // Sounds already handed out keep what they loaded.
    void setFolder(std::string folder);
    // Loaded on first use and shared after that. A name with no readable file gives a
    // silent sound of length 0, after a message on stderr.
    std::shared_ptr<Sound> get(const std::string& name);

private:
    std::shared_ptr<Sound> load(const std::string& name);

    std::weak_ptr<ChannelPool> pool_;
    std::string folder_;
    std::map<std::string, std::shared_ptr<Sound>> sounds_;
};

}  // namespace engine
