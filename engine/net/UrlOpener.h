#pragma once
#include <string>
#include <vector>

namespace engine {

// Opens an address outside the app (the browser, a store app). The addresses come from the
// promotion feed, that is from outside, so only the schemes we mean to open are accepted:
// http, https, market and itms-apps, each followed by something. Everything else is refused
// with a message.
class UrlOpener {
public:
    // Record only keeps the list (headless runs, tests); Launch also hands the address to the
    // desktop's opener, without a shell and without waiting for it.
    enum class Mode { Record, Launch };

    explicit UrlOpener(Mode mode = Mode::Record, std::string launcher = "xdg-open");

    // True when the address was accepted (and, in Launch mode, its opener started). The window
    // name is kept for the callers' sake: the desktop decides where the page opens.
    bool open(const std::string& url, const std::string& window = "_blank");

    static bool isAccepted(const std::string& url);

    // How many addresses opened() keeps: a feed that opens pages without end must not grow
    // the game's memory without end.
    static constexpr size_t kOpenedKept = 256;

    // The last kOpenedKept accepted addresses, oldest first.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    bool launch(const std::string& url) const;

    Mode mode_;
    std::string launcher_;
    std::vector<std::string> opened_;
};

}  // namespace engine
