#include "engine/net/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    // Its own symbols stay its own: nothing of it is bound into the game's other libraries.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = "cannot open " + soname_ + (why != nullptr ? std::string(": ") + why : "");
    }
}

void* SharedLibrary::address(const char* name) {
    if (handle_ == nullptr) return nullptr;
    dlerror();
    void* found = dlsym(handle_, name);
    if (found == nullptr) error_ = soname_ + " has no " + name;
    return found;
}

}  // namespace engine
