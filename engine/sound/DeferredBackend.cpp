/*
 * Puts off opening the real sound backend until the first clip is loaded, then forwards each call
 * to it; until then, or if opening gave none, calls do nothing and return empty results.
 */
#include "engine/sound/DeferredBackend.h"

#include <utility>

namespace engine {

int32_t DeferredBackend::load(const std::string& path, std::string& error) {
    // The exchange empties open_ before calling it, so opening is tried once: after a null result,
    // later loads fail with the error below.
    if (open_) backend_ = std::exchange(open_, nullptr)();
    if (!backend_) {
        error = "no sound backend";
        return -1;
    }
    return backend_->load(path, error);
}

double DeferredBackend::length(int32_t clip) const { return backend_ ? backend_->length(clip) : 0; }

bool DeferredBackend::start(int32_t channel, int32_t clip, double startMs, int32_t loops,
                            double volume) {
    return backend_ && backend_->start(channel, clip, startMs, loops, volume);
}

void DeferredBackend::stop(int32_t channel) {
    if (backend_) backend_->stop(channel);
}

void DeferredBackend::setVolume(int32_t channel, double volume) {
    if (backend_) backend_->setVolume(channel, volume);
}

std::vector<int32_t> DeferredBackend::takeFinished() {
    return backend_ ? backend_->takeFinished() : std::vector<int32_t>{};
}

// Stands at 0 until a load opens the backend, then jumps to that backend's own clock.
double DeferredBackend::now() const { return backend_ ? backend_->now() : 0; }

}  // namespace engine
