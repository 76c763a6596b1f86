#pragma once

namespace engine {
class Library;
}

// Tells the symbol library which symbols are made as game classes.
class GameClasses {
public:
    static void registerAll(engine::Library& library);
};
