#pragma once
#include <cstdint>
#include <string>

// The feed's numbers (its DELAY) as whole numbers.
class FeedNumber {
public:
    // White space around the text ignored, an optional sign with decimal digits, fraction and
    // exponent, or a hexadecimal number after "0x"; anything else (and infinity) gives 0. Cut
    // toward zero and wrapped to 32 bits, signed.
    static int32_t whole(const std::string& text);
};
