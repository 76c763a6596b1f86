#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Settings.h"
#include "engine/display/DisplayObject.h"
#include "engine/net/Http.h"
#include "engine/net/UrlOpener.h"
#include "promo/BigAdContainerHolder_133.h"
#include "support/PromoServer.h"

// The platform as the promotion services meet it in a test: a real HTTP service against a real
// server on loopback, an opener that records, the settings, and the virtual clock driving
// the timers and the tweens. Network time is real: waits poll the network with the clock
// standing still, so the clock moves only where a test moves it.
class PromoFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class T>
    static std::shared_ptr<T> named(const std::string& name, std::shared_ptr<T> obj) {
        obj->name = name;
        return obj;
    }

    // One frame: the network, frame scripts, then 33 ms of the clock.
    void frame();
    // The clock to `ms`, with the timers and the tweens due by then.
    void stepTo(int64_t ms);
    // Frames until the condition holds; a hang is a failure, the budget only ends a broken run.
    bool runUntil(const std::function<bool()>& done, int budget = 4000);
    // The network alone, the clock standing still, until the condition holds.
    bool waitFor(const std::function<bool()>& done, int budget = 4000);
    bool settle();

    // Makes the panel's next randomNumber(0, total - 1) give `index`.
    static void rigDraw(BigAdContainerHolder_133& panel, int32_t index, int32_t total);
    static void click(const engine::DisplayObjectPtr& target);
    // Every address asked of the HTTP service, in order.
    std::vector<std::string> requested() const;
    size_t imageRequests() const;

    PromoServer server_;
    engine::Http http_;
    engine::UrlOpener urls_{engine::UrlOpener::Mode::Record};
    engine::Settings settings_;
    int64_t nowMs_ = 0;
};
