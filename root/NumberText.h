#pragma once
#include <string>

// How the game writes a number: whole numbers in plain decimal digits (7062, 18, 0, -3), never
// with an exponent or a decimal point; anything else in the shortest form that reads back the
// same.
class NumberText {
public:
    static std::string of(double value);
};
