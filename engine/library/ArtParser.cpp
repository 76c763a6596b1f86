/*
 * Turns the JSON text of an art file into SymbolDef values by recursive descent. parse loads the
 * palette first and then takes the symbols one at a time: readSymbol hands the body to readClip,
 * which reads its children through readNode, and readKind calls readClip again for a child with
 * children of its own. Shapes are not kept as data but replayed as drawing calls on a Graphics. A
 * false from a reader such as readNode or readPaint makes its caller drop the piece at hand.
 * where_ and symbolWhere_ are shared state that warn puts in front of messages, so they have to
 * follow the reading.
 */
#include "engine/library/ArtParser.h"

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/library/PathData.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// These lists only decide which fields draw an "unknown field" warning; a new field needs an entry
// here as well as code that reads it. "note" is accepted and never read, which leaves room for
// remarks in the art.
const std::initializer_list<const char*> kSymbolKeys = {"frames", "autoplay", "loop",
                                                        "cache",  "children", "note"};
// Holds the clip fields "frames", "autoplay" and "loop" too, because a child with "children" is
// read as a clip from the same JSON object.
const std::initializer_list<const char*> kNodeKeys = {
    "name",   "x",        "y",     "scale",         "sx",    "sy",    "rot",
    "alpha",  "visible",  "cache", "button",        "mouse", "props", "span",
    "keys",   "symbol",   "frame", "play",          "shape", "text",  "children",
    "frames", "autoplay", "loop",  "mouseChildren", "note"};
const std::initializer_list<const char*> kItemKeys = {"rect",   "roundRect", "ellipse", "circle",
                                                      "poly",   "open",      "path",    "fill",
                                                      "stroke", "alpha",     "note"};
// The fields of which a shape item must have exactly one. Each is also in kItemKeys, and
// readGeometry has a branch for each.
const std::initializer_list<const char*> kGeometryKeys = {"rect",   "roundRect", "ellipse",
                                                          "circle", "poly",      "path"};
const std::initializer_list<const char*> kTextKeys = {
    "value", "size", "color", "bold", "align", "box", "outline", "multiline", "font"};
const std::initializer_list<const char*> kKeyKeys = {"f",  "x",  "y",   "scale",
                                                     "sx", "sy", "rot", "alpha"};

bool known(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// Gives 0 to 15, or -1 for a character that is not a hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rgb", "#rrggbb" or "#rrggbbaa".
bool parseHex(const std::string& s, uint32_t& color, double& alpha) {
    if (s.empty() || s[0] != '#') return false;
    std::string h = s.substr(1);
    // The short form doubles each digit: "f80" becomes "ff8800".
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6 && h.size() != 8) return false;
    uint32_t v = 0;
    for (char c : h) {
        int d = hexDigit(c);
        if (d < 0) return false;
        v = v << 4 | uint32_t(d);
    }
    // With eight digits the last two are alpha. "#ff880080" gives v = 0xff880080, so alpha is 128
    // / 255, about 0.5, and the shift leaves 0xff8800. The shorter forms do not touch alpha, so
    // the caller must give it a value first. A bad digit returns before either output is written.
    if (h.size() == 8) {
        alpha = double(v & 0xFF) / 255.0;
        v >>= 8;
    }
    color = v;
    return true;
}

}  // namespace

// where_ is empty while the file's top level and palette are read, and the message then names the
// file alone.
void ArtParser::warn(const std::string& message) const {
    std::cerr << "library: " << file_ << ": " << (where_.empty() ? "" : where_ + ": ") << message
              << "\n";
}

bool ArtParser::parse(const std::string& text, std::vector<SymbolDef>& out) {
    Json doc;
    try {
        // Only this call is guarded. The readers below test a value's type before they call get,
        // which throws on a mismatch.
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        // nlohmann's message carries the line and column of the fault.
        warn(std::string("malformed JSON, file skipped: ") + e.what());
        return false;
    }
    if (!doc.is_object() || !doc.contains("symbols") || !doc["symbols"].is_object()) {
        warn("no \"symbols\" object, file skipped");
        return false;
    }
    // Must come before the symbols, since readColor looks names up as it meets them and a colour
    // is not resolved again later.
    readPalette(doc);
    // nlohmann's default object is a sorted map, so symbols arrive in order of name, not in the
    // order of the file.
    for (auto& [name, j] : doc["symbols"].items()) {
        where_ = symbolWhere_ = "symbol '" + name + "'";
        SymbolDef def;
        if (readSymbol(name, j, def)) out.push_back(std::move(def));
    }
    where_.clear();
    return true;
}

void ArtParser::readPalette(const Json& doc) {
    if (!doc.contains("palette")) return;
    if (!doc["palette"].is_object()) return warn("\"palette\" is not an object; ignored");
    for (auto& [name, value] : doc["palette"].items()) {
        // The value is kept as text and not checked here; a bad one is reported by readColor where
        // it is used.
        if (value.is_string())
            palette_[name] = value.get<std::string>();
        else
            warn("palette colour '" + name + "' is not a string; ignored");
    }
}

bool ArtParser::readSymbol(const std::string& name, const Json& j, SymbolDef& out) {
    if (!j.is_object()) {
        warn("not an object; symbol skipped");
        return false;
    }
    for (auto& [key, value] : j.items())
        if (!known(key, kSymbolKeys)) warn("unknown field \"" + key + "\" ignored");
    out.name = name;
    out.file = file_;
    // The empty path marks the symbol's own level, so its children are named "a" and not "/a".
    readClip(j, out.clip, "");
    return true;
}

// Serves both a symbol's body and an inline clip, where j is the child's own object. path is the
// chain of child names down to this clip, used in messages.
void ArtParser::readClip(const Json& j, ClipDef& out, const std::string& path) {
    // A clip has at least one frame, so 0 or a negative count becomes 1. Fractions are cut off:
    // 2.9 gives 2.
    out.frames = std::max(1, int32_t(number(j, "frames", 1)));
    out.autoplay = flag(j, "autoplay", false);
    out.loop = flag(j, "loop", true);
    out.cacheAsBitmap = flag(j, "cache", false);
    if (!j.contains("children")) return;
    const Json& kids = j["children"];
    if (!kids.is_array()) return warn("\"children\" is not an array; ignored");
    for (size_t i = 0; i < kids.size(); ++i) {
        NodeDef node;
        std::string name =
            kids[i].is_object() && kids[i].contains("name") && kids[i]["name"].is_string()
                ? kids[i]["name"].get<std::string>()
                : "#" + std::to_string(i);
        std::string childPath = path.empty() ? name : path + "/" + name;
        where_ = symbolWhere_ + " child '" + childPath + "'";
        // Array order is kept, and skipped children leave no gap. Library::populate later hands
        // out depths in this order.
        if (readNode(kids[i], node, childPath)) out.children.push_back(std::move(node));
        where_ = symbolWhere_;
    }
}

bool ArtParser::readNode(const Json& j, NodeDef& out, const std::string& path) {
    if (!j.is_object()) {
        warn("not an object; child skipped");
        return false;
    }
    for (auto& [key, value] : j.items())
        if (!known(key, kNodeKeys)) warn("unknown field \"" + key + "\" ignored");
    // Taken before readKind, because reading the children of an inline clip moves where_ on.
    out.where = file_ + ": " + where_;
    if (j.contains("name") && j["name"].is_string()) out.name = j["name"].get<std::string>();
    // Placement is read before the keys, which fall back on its values for what they leave out.
    readPlacement(j, out);
    if (!readKind(j, out, path)) return false;
    // Can be tested only now that readKind has set the kind. Resetting the optional makes it the
    // same as a field that was never given.
    if (out.mouseChildren &&
        (out.kind == NodeDef::Kind::Shape || out.kind == NodeDef::Kind::Text)) {
        warn("\"mouseChildren\" on a child that holds no children; ignored");
        out.mouseChildren.reset();
    }
    readSpanAndKeys(j, out);
    return true;
}

void ArtParser::readPlacement(const Json& j, NodeDef& out) {
    out.x = number(j, "x", 0);
    out.y = number(j, "y", 0);
    double scale = number(j, "scale", 1);
    // "scale" sets both axes and "sx" or "sy" overrides its own: scale 2 with sx 3 gives scaleX 3
    // and scaleY 2.
    out.scaleX = number(j, "sx", scale);
    out.scaleY = number(j, "sy", scale);
    out.rotation = number(j, "rot", 0);
    out.alpha = number(j, "alpha", 1);
    out.visible = flag(j, "visible", true);
    out.cacheAsBitmap = flag(j, "cache", false);
    out.buttonMode = flag(j, "button", false);
    // These two optionals are filled only when the field is present, so that without it the built
    // object keeps the setting it has. The fallback of true applies just to a value that is not a
    // boolean.
    if (j.contains("mouse")) out.mouseEnabled = flag(j, "mouse", true);
    if (j.contains("mouseChildren")) out.mouseChildren = flag(j, "mouseChildren", true);
    if (j.contains("props")) {
        if (!j["props"].is_object()) return warn("\"props\" is not an object; ignored");
        for (auto& [key, value] : j["props"].items()) {
            if (value.is_number())
                out.props[key] = value.get<double>();
            else if (value.is_boolean())
                out.props[key] = value.get<bool>() ? 1 : 0;
            else
                warn("property '" + key + "' is not a number; ignored");
        }
    }
}

void ArtParser::readSpanAndKeys(const Json& j, NodeDef& out) {
    if (j.contains("span")) {
        const Json& s = j["span"];
        std::vector<double> v;
        if (s.is_number()) {
            // A single number puts the child on that one frame: 5 gives first = last = 5.
            out.first = out.last = std::max(1, int32_t(s.get<double>()));
        } else if (numbers(s, 2, v, "\"span\" ([first, last])")) {
            // Frames count from 1 and the last is never before the first, so [0, 8] becomes 1 to 8
            // and [6, 2] becomes 6 to 6. A malformed span leaves the NodeDef defaults, the whole
            // length of the clip.
            out.first = std::max(1, int32_t(v[0]));
            out.last = std::max(out.first, int32_t(v[1]));
        }
    }
    if (!j.contains("keys")) return;
    if (!j["keys"].is_array()) return warn("\"keys\" is not an array; ignored");
    for (const Json& k : j["keys"]) {
        // A key is useless without its frame, so it is dropped, and the other keys are still read.
        if (!k.is_object() || !k.contains("f") || !k["f"].is_number()) {
            warn("a key without a frame number \"f\" is ignored");
            continue;
        }
        for (auto& [key, value] : k.items())
            if (!known(key, kKeyKeys)) warn("unknown key field \"" + key + "\" ignored");
        TimelineKey key;
        key.frame = std::max(1, int32_t(k["f"].get<double>()));
        key.x = number(k, "x", out.x);
        key.y = number(k, "y", out.y);
        // NaN marks "no scale given", as every ordinary number could be a real scale. For a child
        // with sx 2 and sy 3, a key with scale 0.5 gives 0.5 and 0.5, while a key with only sx 1
        // gives 1 and 3.
        double scale = number(k, "scale", std::nan(""));
        key.scaleX = number(k, "sx", std::isnan(scale) ? out.scaleX : scale);
        key.scaleY = number(k, "sy", std::isnan(scale) ? out.scaleY : scale);
        key.rotation = number(k, "rot", out.rotation);
        key.alpha = number(k, "alpha", out.alpha);
        out.keys.push_back(key);
    }
}

bool ArtParser::readKind(const Json& j, NodeDef& out, const std::string& path) {
    // The kind is not named in the JSON but follows from which of four fields is present, so none
    // or several leave no clear choice.
    int kinds = int(j.contains("symbol")) + int(j.contains("shape")) + int(j.contains("text")) +
                int(j.contains("children"));
    if (kinds != 1) {
        warn(kinds == 0 ? "child has none of \"symbol\", \"shape\", \"text\", \"children\"; skipped"
                        : "child has more than one of \"symbol\", \"shape\", \"text\", "
                          "\"children\"; skipped");
        return false;
    }
    if (j.contains("symbol")) {
        if (!j["symbol"].is_string()) {
            warn("\"symbol\" is not a name; child skipped");
            return false;
        }
        out.kind = NodeDef::Kind::Symbol;
        out.symbol = j["symbol"].get<std::string>();
        // 0 means that the symbol starts as it would by itself, so negative frames are folded into
        // it.
        out.startFrame = std::max(0, int32_t(number(j, "frame", 0)));
        // Left unset when absent, so that the symbol's own autoplay decides.
        if (j.contains("play")) out.play = flag(j, "play", false);
    } else if (j.contains("shape")) {
        out.kind = NodeDef::Kind::Shape;
        readShape(j["shape"], out.graphics);
    } else if (j.contains("text")) {
        out.kind = NodeDef::Kind::Text;
        readText(j["text"], out);
    } else {
        out.kind = NodeDef::Kind::Clip;
        // The vector holds exactly one element for this kind; Library reads it with front() and no
        // test for empty.
        out.clip.emplace_back();
        readClip(j, out.clip.back(), path);
    }
    return true;
}

void ArtParser::readShape(const Json& items, Graphics& g) {
    // The child itself is kept, with nothing drawn in it.
    if (!items.is_array()) return warn("\"shape\" is not an array of items; ignored");
    for (size_t i = 0; i < items.size(); ++i)
        if (!readShapeItem(items[i], g)) warn("shape item " + std::to_string(i) + " skipped");
    // Closes the fill of the last item; readShapeItem closes just the one before its own.
    g.endFill();
}

bool ArtParser::readShapeItem(const Json& item, Graphics& g) {
    if (!item.is_object()) return false;
    for (auto& [key, value] : item.items())
        if (!known(key, kItemKeys)) warn("unknown shape field \"" + key + "\" ignored");
    double alpha = number(item, "alpha", 1);
    Paint fill;
    Stroke stroke;
    // Both paints are read before the first call on g, so an item with a bad fill or stroke leaves
    // the drawing as it was.
    if (item.contains("fill") && !readPaint(item["fill"], fill)) return false;
    if (item.contains("stroke") && !readStroke(item["stroke"], stroke)) return false;
    // Alphas multiply: an item alpha of 0.5 over a fill alpha of 0.5 paints at 0.25.
    fill.alpha *= alpha;  // gradients take it through the paint's alpha too
    stroke.alpha *= alpha;
    // Each item is its own filled and stroked path.
    g.endFill();
    // Set for items without a stroke too, from the defaults of Stroke, or they would take over the
    // line style of the item before.
    g.lineStyle(stroke.width, stroke.color, stroke.alpha);
    // Solid fills take this call as well; the paint's kind tells them apart.
    if (fill.kind != Paint::Kind::None) g.beginGradientFill(fill);
    return readGeometry(item, g);
}

bool ArtParser::readGeometry(const Json& item, Graphics& g) {
    int count = 0;
    // Counting first means that the chain below never has to choose between two geometries, and
    // that its final else can only be "path".
    for (const char* k : kGeometryKeys) count += int(item.contains(k));
    if (count != 1) {
        warn("a shape item needs exactly one of rect, roundRect, ellipse, circle, poly, path");
        return false;
    }
    std::vector<double> v;
    if (item.contains("rect")) {
        if (!numbers(item["rect"], 4, v, "\"rect\" ([x, y, w, h])")) return false;
        g.drawRect(v[0], v[1], v[2], v[3]);
    } else if (item.contains("roundRect")) {
        if (!numbers(item["roundRect"], 5, v, "\"roundRect\" ([x, y, w, h, r])")) return false;
        g.drawRoundRect(v[0], v[1], v[2], v[3], v[4]);
    } else if (item.contains("ellipse")) {
        if (!numbers(item["ellipse"], 4, v, "\"ellipse\" ([x, y, w, h])")) return false;
        g.drawEllipse(v[0], v[1], v[2], v[3]);
    } else if (item.contains("circle")) {
        if (!numbers(item["circle"], 3, v, "\"circle\" ([cx, cy, r])")) return false;
        g.drawCircle(v[0], v[1], v[2]);
    } else if (item.contains("poly")) {
        // A count of 0 lets numbers accept any length; the length is checked next.
        if (!numbers(item["poly"], 0, v, "\"poly\" ([x0, y0, x1, y1, ...])")) return false;
        if (v.size() < 4 || v.size() % 2) {
            warn("\"poly\" needs at least two x, y pairs");
            return false;
        }
        std::vector<Point> pts;
        // [0, 0, 10, 0, 10, 5] becomes the points (0, 0), (10, 0) and (10, 5).
        for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({v[i], v[i + 1]});
        g.drawPolygon(pts, !flag(item, "open", false));
    } else {
        if (!item["path"].is_string()) {
            warn("\"path\" is not a string of path data");
            return false;
        }
        std::string error;
        if (!PathData::append(item["path"].get<std::string>(), g, error)) {
            warn(error);
            return false;
        }
    }
    return true;
}

// A bare string is short for an object with just "value". Fields that are absent or of the wrong
// type leave their defaults, and the text child is never dropped.
void ArtParser::readText(const Json& j, NodeDef& out) {
    if (j.is_string()) {
        out.text = j.get<std::string>();
        return;
    }
    if (!j.is_object()) return warn("\"text\" is neither a string nor an object; empty text");
    for (auto& [key, value] : j.items())
        if (!known(key, kTextKeys)) warn("unknown text field \"" + key + "\" ignored");
    if (j.contains("value") && j["value"].is_string()) out.text = j["value"].get<std::string>();
    out.format.size = number(j, "size", out.format.size);
    out.format.bold = flag(j, "bold", false);
    out.multiline = flag(j, "multiline", false);
    if (j.contains("font") && j["font"].is_string()) out.format.font = j["font"].get<std::string>();
    double alpha = 1;
    if (j.contains("color") && !readColor(j["color"], out.format.color, alpha))
        warn("bad text colour; white used");
    if (j.contains("align")) {
        std::string a = j["align"].is_string() ? j["align"].get<std::string>() : "";
        if (a == "left")
            out.format.align = TextFormat::Align::Left;
        else if (a == "center")
            out.format.align = TextFormat::Align::Center;
        else if (a == "right")
            out.format.align = TextFormat::Align::Right;
        else
            warn("\"align\" is not left, center or right; left used");
    }
    std::vector<double> v;
    if (j.contains("box") && numbers(j["box"], 2, v, "\"box\" ([w, h])")) {
        out.boxWidth = v[0];
        out.boxHeight = v[1];
    }
    if (j.contains("outline")) {
        const Json& o = j["outline"];
        if (o.is_array() && o.size() == 2 && o[0].is_number() &&
            readColor(o[1], out.format.outlineColor, alpha))
            out.format.outline = o[0].get<double>();
        else
            warn("\"outline\" is not [width, colour]; no outline");
    }
}

// Numbers give the 24-bit colour directly and leave alpha alone. Strings are looked up in the
// palette and then read as hex, and only this second form can change alpha.
bool ArtParser::readColor(const Json& j, uint32_t& color, double& alpha) {
    if (j.is_number_unsigned() || j.is_number_integer()) {
        color = uint32_t(j.get<int64_t>()) & 0xFFFFFF;
        return true;
    }
    if (!j.is_string()) return false;
    std::string s = j.get<std::string>();
    auto named = palette_.find(s);
    // Looked up once, so a palette entry must itself be a hex colour and not another palette name.
    if (named != palette_.end()) s = named->second;
    if (parseHex(s, color, alpha)) return true;
    // Reports the string as written in the art, not the palette text that s may now hold.
    warn("unknown colour \"" + j.get<std::string>() + "\"");
    return false;
}

// Forms are tried in the order colour, "color", "linear", "radial", and the first that is present
// wins. On false, out may be partly filled, so the caller must not use it.
bool ArtParser::readPaint(const Json& j, Paint& out) {
    if (j.is_string() || j.is_number()) {
        out.kind = Paint::Kind::Solid;
        return readColor(j, out.color, out.alpha);
    }
    if (!j.is_object()) return false;
    std::vector<double> v;
    if (j.contains("color")) {
        out.kind = Paint::Kind::Solid;
        out.alpha = 1;
        if (!readColor(j["color"], out.color, out.alpha)) return false;
        // Multiplies with the alpha from the hex digits: "#ff000080" with alpha 0.5 ends near
        // 0.25.
        out.alpha *= number(j, "alpha", 1);
        return true;
    }
    if (j.contains("linear")) {
        if (!numbers(j["linear"], 4, v, "\"linear\" ([x0, y0, x1, y1])")) return false;
        out.kind = Paint::Kind::Linear;
        out.x0 = v[0], out.y0 = v[1], out.x1 = v[2], out.y1 = v[3];
        return readStops(j, out);
    }
    if (j.contains("radial")) {
        if (!numbers(j["radial"], 3, v, "\"radial\" ([cx, cy, r])")) return false;
        out.kind = Paint::Kind::Radial;
        out.x0 = v[0], out.y0 = v[1], out.r = v[2];
        return readStops(j, out);
    }
    warn("a fill needs a colour, \"color\", \"linear\" or \"radial\"");
    return false;
}

// One bad stop fails the whole gradient, and with it the shape item that wanted it.
bool ArtParser::readStops(const Json& j, Paint& out) {
    if (!j.contains("stops") || !j["stops"].is_array() || j["stops"].size() < 2) {
        warn("a gradient needs \"stops\": [[offset, colour], ...], two at least");
        return false;
    }
    for (const Json& s : j["stops"]) {
        GradientStop stop;
        if (!s.is_array() || s.size() < 2 || !s[0].is_number() ||
            !readColor(s[1], stop.color, stop.alpha)) {
            warn("a gradient stop is not [offset, colour] or [offset, colour, alpha]");
            return false;
        }
        // Offsets are held to 0 to 1, so 1.5 counts as 1. The stops stay in the order given; they
        // are not sorted.
        stop.offset = std::clamp(s[0].get<double>(), 0.0, 1.0);
        if (s.size() > 2 && s[2].is_number()) stop.alpha *= s[2].get<double>();
        out.stops.push_back(stop);
    }
    return true;
}

// Takes an array such as [2, "#f00", 0.5] or an object with the same three values. In both, the
// separate alpha multiplies the one from the colour.
bool ArtParser::readStroke(const Json& j, Stroke& out) {
    if (j.is_array() && j.size() >= 2 && j[0].is_number()) {
        out.width = j[0].get<double>();
        if (!readColor(j[1], out.color, out.alpha)) return false;
        if (j.size() > 2 && j[2].is_number()) out.alpha *= j[2].get<double>();
        return true;
    }
    if (j.is_object() && j.contains("width") && j.contains("color")) {
        out.width = number(j, "width", 0);
        if (!readColor(j["color"], out.color, out.alpha)) return false;
        out.alpha *= number(j, "alpha", 1);
        return true;
    }
    warn("a stroke is [width, colour] or {\"width\", \"color\", \"alpha\"}");
    return false;
}

// A missing key gives the fallback silently, a wrong type gives it with a warning. The contains
// test has to come first, because operator[] on a const Json must not be used with an absent key.
double ArtParser::number(const Json& j, const char* key, double fallback) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (v.is_number()) return v.get<double>();
    warn(std::string("\"") + key + "\" is not a number; " + std::to_string(fallback) + " used");
    return fallback;
}

bool ArtParser::flag(const Json& j, const char* key, bool fallback) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    // Only JSON true and false count; 1 and 0 draw the warning.
    if (v.is_boolean()) return v.get<bool>();
    warn(std::string("\"") + key + "\" is not true or false; " + (fallback ? "true" : "false") +
         " used");
    return fallback;
}

// Reads an array made up of numbers alone, with count entries, or any length when count is 0. out
// is cleared first, so callers can reuse a vector, but after a failure it may hold the values
// before the bad one. what is the text of the expected form for the warning.
bool ArtParser::numbers(const Json& j, size_t count, std::vector<double>& out, const char* what) {
    out.clear();
    bool ok = j.is_array() && (count == 0 || j.size() == count);
    if (ok)
        for (const Json& v : j) {
            if (!v.is_number()) {
                ok = false;
                break;
            }
            out.push_back(v.get<double>());
        }
    if (!ok) warn(std::string(what) + " expected");
    return ok;
}

}  // namespace engine
