/*
 * Holds the one shared Services object, made on first use.
 */
#include "engine/app/Services.h"

namespace engine {

Services& Services::get() {
    static Services services;
    return services;
}

}  // namespace engine
