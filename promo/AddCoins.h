#pragma once
#include <string>

// The score report: a won level and its score told to the score portal (the setting
// scorePortal) in one address,
//   PORTAL/api/GAME_ID/?level=LEVEL&score=SCORE
// sent by SendToWeb as one GET whose answer nothing reads.
class AddCoins {
public:
    // The address of the last report built; empty until the first.
    static std::string newURL;

    static constexpr double kDefaultGameId = 6710;

    // Builds the report's address, keeps it in newURL and has it sent; returns at once.
    static void sendMessagetoURL(double level, double score, double gameId = kDefaultGameId);

    // The address of a report, as sendMessagetoURL builds it.
    static std::string reportAddress(const std::string& portal, double level, double score,
                                     double gameId);
};
