#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "root/NumberText.h"

// The score report's address, the head-up lives and the padlock's level all print numbers
// this way: whole numbers never show a point or an exponent, other numbers read back the same.
TEST(NumberText, WritesNumbersAsTheGameShowsThem) {
    struct Case {
        double value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {18, "18"},
        {7062, "7062"},
        {-3, "-3"},
        {1e20, "100000000000000000000"},
        {0.5, "0.5"},
        {1.25, "1.25"},
        {1e21, "1e+21"},
        {std::nan(""), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText::of(c.value), c.text) << c.value;
}
