// The score report: its address, and its GETs against a real server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/DomainPermission.h"
#include "promo/AddCoins.h"
#include "support/ClosedPort.h"
#include "support/PromoFixture.h"

namespace {

TEST(ScoreReport, AddressForm) {
    struct Case {
        double level, score, gameId;
        std::string address;
    };
    const std::string portal = "http://scores.example";
    const std::vector<Case> cases = {
        {3, 47, 7062, "http://scores.example/api/7062/?level=3&score=47"},
        {18, 0, 7062, "http://scores.example/api/7062/?level=18&score=0"},
        {1, 247, 7062, "http://scores.example/api/7062/?level=1&score=247"},
        {12, 90, 6710, "http://scores.example/api/6710/?level=12&score=90"},
        // Whole numbers stay in plain digits however large.
        {5, 1000000, 100000000, "http://scores.example/api/100000000/?level=5&score=1000000"},
    };
    for (auto& c : cases)
        EXPECT_EQ(AddCoins::reportAddress(portal, c.level, c.score, c.gameId), c.address);
}

class ScoreReportTest : public PromoFixture {
protected:
    void SetUp() override {
        PromoFixture::SetUp();
        AddCoins::newURL.clear();
        settings_.set("scorePortal", server_.address());
    }
    std::vector<std::string> reportsServed() { return server_.otherTargets(); }
};

TEST_F(ScoreReportTest, EachReportIsOneGetOfItsAddressAsBuilt) {
    AddCoins::sendMessagetoURL(3, 47, 7062);
    const std::string first = AddCoins::newURL;
    EXPECT_EQ(engine::DomainPermission::lastAllowed(), first);
    AddCoins::sendMessagetoURL(4, 12);  // the game id left out
    EXPECT_EQ(AddCoins::newURL, server_.address() + "/api/6710/?level=4&score=12");
    EXPECT_EQ(engine::DomainPermission::lastAllowed(), AddCoins::newURL);
    // Nothing waited for the portal: both reports are on their way.
    EXPECT_EQ(http_.inFlight(), 2u);
    EXPECT_EQ(requested(), (std::vector<std::string>{first, AddCoins::newURL}));

    // The portal answers with an error status (nothing serves these paths): no second try.
    ASSERT_TRUE(settle());
    for (int i = 0; i < 10; ++i) frame();
    // The two may reach the portal in either order.
    auto served = reportsServed();
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, (std::vector<std::string>{"/api/6710/?level=4&score=12",
                                                "/api/7062/?level=3&score=47"}));
    EXPECT_EQ(requested().size(), 2u);
}

TEST_F(ScoreReportTest, NoPortalAtAllChangesNothing) {
    settings_.set("scorePortal", "http://127.0.0.1:" + std::to_string(closedPort()));
    AddCoins::sendMessagetoURL(7, 30, 7062);
    const std::string sent = AddCoins::newURL;
    ASSERT_TRUE(settle());
    EXPECT_EQ(AddCoins::newURL, sent);
    EXPECT_EQ(requested(), std::vector<std::string>{sent});
}

}  // namespace
