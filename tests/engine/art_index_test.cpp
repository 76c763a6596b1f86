// ArtIndex: where each symbol of an art file lies, found without parsing it, must be exactly
// what a parse of the whole file finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/library/ArtIndex.h"

namespace {

using engine::ArtIndex;
using Json = nlohmann::json;

// The symbols as the index finds them, each parsed from its own document.
Json indexed(const std::string& text) {
    ArtIndex index;
    // A text the scan rejects comes back as a null Json, while a file with an empty symbols object
    // comes back as an empty object. The cases below tell failure from emptiness by that
    // difference.
    if (!index.scan(text)) return nullptr;
    Json out = Json::object();
    for (const auto& s : index.symbols()) {
        // Each cut-out document must parse on its own and hold the symbol under its name; a cut in
        // the wrong place throws here and fails the test.
        const Json doc = Json::parse(index.document(text, s));
        out[s.name] = doc.at("symbols").at(s.name);
        // Parsed without exceptions: a malformed text gives a discarded value, which is_object()
        // turns away.
        const Json whole = Json::parse(text, nullptr, false);
        if (whole.is_object() && whole.contains("palette")) {
            EXPECT_EQ(doc.at("palette"), whole.at("palette")) << s.name;
        }
    }
    return out;
}

TEST(ArtIndex, FindsEverySymbolOfTheGamesArtAsTheWholeParseDoes) {
    for (const auto& entry : std::filesystem::directory_iterator(VM_ASSET_DIR "/library")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const Json whole = Json::parse(text.str());
        // Json objects compare by key and value, so the order in which the index lists the symbols
        // does not matter.
        EXPECT_EQ(indexed(text.str()), whole.at("symbols"));
    }
}

TEST(ArtIndex, StringsAndNestingDoNotMisleadIt) {
    struct Case {
        std::string text;
        bool scans;
    };
    const Case cases[] = {
        {R"({"symbols": {"A": {"t": "a } and a ] in a name"}, "B": {"frames": 2}}})", true},
        {R"({"symbols": {"A": {"t": "a \" quote and a \\"}, "B": {"c": [[1, [2]], {"d": {}}]}}})",
         true},
        {R"({"palette": {"ink": "#102030"}, "symbols": {"A": {"t": "{["}}, "x": [1, "]"]})", true},
        {R"({"symbols": {}})", true},
        {R"({"symbols": {"A": {"t": 1}, "B": {"t": [1, 2}})", false},  // a bracket never closed
        {R"({"symbols": {"A": {"t": "never closed}}})", false},
        {R"({"symbols": {"A": {"t": "ends in a \)", false},
        {R"({"symbols": {"A": 7}})", false},
        {R"({"other": 1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json found = indexed(c.text);
        EXPECT_EQ(!found.is_null(), c.scans);
        if (c.scans) {
            // Only accepted texts are parsed whole, since a torn one would throw here instead of
            // showing as rejected.
            EXPECT_EQ(found, Json::parse(c.text).at("symbols"));
        }
    }
}

}  // namespace
