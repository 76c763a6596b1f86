#pragma once
#include <string>
#include <vector>

// The keys of the saved progress, the one list that the root's Save and
// Load and the store's fuzz target read. A key not listed here is dropped at the next save.
class ProgressKeys {
public:
    static constexpr char currentLevel[] = "currentLevel";
    static constexpr char selectableLevel[] = "selectableLevel";
    static constexpr char currentCar[] = "currentCar";
    static constexpr char selectableCar[] = "selectableCar";
    static constexpr char firstTimePlay[] = "firstTimePlay";
    static constexpr char soundOn[] = "soundOn";
    static constexpr char done[] = "done";
    static inline const std::vector<std::string> kAll = {
        currentLevel, selectableLevel, currentCar, selectableCar, firstTimePlay, soundOn, done};
};
