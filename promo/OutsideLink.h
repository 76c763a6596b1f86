#pragma once
#include <string>

// Opening an address outside the app, in a new window, for the promotion clips. The address
// comes from the feed or a setting: the platform's opener decides which schemes it takes.
class OutsideLink {
public:
    // Nothing reads the outcome; a refusal or a missing opener is told on stderr by `owner`.
    static void open(const std::string& url, const std::string& owner);
};
