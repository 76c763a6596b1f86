#pragma once
#include <memory>
#include <string>

#include "engine/display/Container.h"

// The children that a clip's art must give it, found by instance name (the promotion clips,
// the selection screens, the truck's layout).
class ArtPart {
public:
    // The child, or nullptr with a message on stderr naming `owner`, so that art without it
    // shows up as such rather than as a clip that silently does nothing.
    static engine::DisplayObjectPtr find(const engine::Container& clip, const std::string& name,
                                         const std::string& owner);

    template <class T>
    static std::shared_ptr<T> findAs(const engine::Container& clip, const std::string& name,
                                     const std::string& owner) {
        auto found = find(clip, name, owner);
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (found && !typed) wrongKind(name, owner);
        return typed;
    }

    // The message for a child that the art lacks.
    static void missing(const std::string& name, const std::string& owner);

private:
    static void wrongKind(const std::string& name, const std::string& owner);
};
