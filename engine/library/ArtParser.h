#pragma once
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/library/ArtDefs.h"

namespace engine {

// Reads one art file (the format is in docs/ART_FORMAT.md) into symbol definitions. Anything it
// cannot use gets a message on stderr naming the file, the symbol and the child, and is left
// out; the rest of the file still loads.
class ArtParser {
public:
    explicit ArtParser(std::string file) : file_(std::move(file)) {}

    // False when the text is not a JSON art file at all (nothing is added then).
    bool parse(const std::string& text, std::vector<SymbolDef>& out);

private:
    using Json = nlohmann::json;

    void readPalette(const Json& doc);
    bool readSymbol(const std::string& name, const Json& j, SymbolDef& out);
    void readClip(const Json& j, ClipDef& out, const std::string& path);
    bool readNode(const Json& j, NodeDef& out, const std::string& path);
    void readPlacement(const Json& j, NodeDef& out);
    void readSpanAndKeys(const Json& j, NodeDef& out);
    bool readKind(const Json& j, NodeDef& out, const std::string& path);
    void readShape(const Json& items, Graphics& g);
    bool readShapeItem(const Json& item, Graphics& g);
    bool readGeometry(const Json& item, Graphics& g);
    void readText(const Json& j, NodeDef& out);

    bool readColor(const Json& j, uint32_t& color, double& alpha);
    bool readPaint(const Json& j, Paint& out);
    bool readStops(const Json& j, Paint& out);
    bool readStroke(const Json& j, Stroke& out);

    double number(const Json& j, const char* key, double fallback);
    bool flag(const Json& j, const char* key, bool fallback);
    bool numbers(const Json& j, size_t count, std::vector<double>& out, const char* what);
    void warn(const std::string& message) const;

    std::string file_;
    std::string symbolWhere_;  // the symbol being read, for messages
    std::string where_;        // the symbol and child being read
    std::map<std::string, std::string> palette_;
};

}  // namespace engine
