/*
 * Looks up a clip's children by instance name and reports a failed lookup on stderr; it neither
 * throws nor stops the caller, which must therefore cope with a nullptr.
 */
#include "root/ArtPart.h"

#include <iostream>

engine::DisplayObjectPtr ArtPart::find(const engine::Container& clip, const std::string& name,
                                       const std::string& owner) {
    engine::DisplayObjectPtr found = clip.getChildByName(name);
    if (!found) missing(name, owner);
    return found;
}

void ArtPart::missing(const std::string& name, const std::string& owner) {
    std::cerr << owner << ": the art has no child '" << name << "'\n";
}

void ArtPart::wrongKind(const std::string& name, const std::string& owner) {
    std::cerr << owner << ": the art's child '" << name << "' is not the kind of clip it needs\n";
}
