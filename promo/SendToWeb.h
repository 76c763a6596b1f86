#pragma once

// Sends the score report that AddCoins has just built.
class SendToWeb {
public:
    // Asks the platform to allow the report's address, then starts one GET of it exactly as it
    // stands, with no listener: the game neither waits for the portal nor reads its answer,
    // and nothing is retried.
    static void securityInfo();
};
