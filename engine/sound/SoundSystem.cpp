/*
 * Builds the channel pool and the library that plays into it, and forwards stop-all, polling and
 * listing to the pool. A null backend is replaced here, so the pool is always given one.
 */
#include "engine/sound/SoundSystem.h"

#include <utility>

#include "engine/sound/ChannelPool.h"
#include "engine/sound/RecordingBackend.h"

namespace engine {

SoundSystem::SoundSystem(std::unique_ptr<SoundBackend> backend, std::string folder)
    : pool_(std::make_shared<ChannelPool>(backend ? std::move(backend)
                                                  : std::make_unique<RecordingBackend>())),
      library_(pool_, std::move(folder)) {}

SoundSystem::~SoundSystem() = default;

void SoundSystem::stopAll() { pool_->stopAll(); }

void SoundSystem::poll() { pool_->poll(); }

std::vector<ChannelInfo> SoundSystem::playing() const { return pool_->playing(); }

}  // namespace engine
