#pragma once
#include <filesystem>
#include <string>

// Writes our sample promotion feed into a folder, the way the feed server serves folders:
// FOLDER/reclm/mobilegames.xml, whose picture addresses begin with the server placeholder,
// and the pictures it names, drawn by PosterPainter (450 x 350 for the big panel, 254 x 194
// for the mini ads).
class SampleFeed {
public:
    static constexpr int kBigWidth = 450;
    static constexpr int kBigHeight = 350;
    static constexpr int kMiniWidth = 254;
    static constexpr int kMiniHeight = 194;

    // False (with a message) when something cannot be written.
    static bool write(const std::filesystem::path& folder);
    // The feed's text.
    static std::string xml();
};
