/*
 * Loads art documents into a Library and checks three things: the display objects it builds from
 * them, the sizes it reports, and the messages it writes to stderr. Documents come from a string,
 * from a folder written to the temp directory, or from the game's own art folder. Messages are
 * read by putting the call under test between CaptureStderr and GetCapturedStderr, so the two must
 * stay paired and must not nest. A symbol is looked up by name, built with create or createAs, and
 * then examined frame by frame through the MovieClip it returns.
 */
#include "engine/library/Library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/display/Shape.h"
#include "engine/display/TextField.h"

namespace {

namespace fs = std::filesystem;
using engine::Library;
using engine::MovieClip;
using engine::Shape;
using engine::TextField;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// VM_ASSET_DIR must be defined by the build as a string literal.
const std::string kArt = std::string(VM_ASSET_DIR) + "/library";

// The names keep the order of the container's child list, so an ElementsAre on the result checks
// stacking order as well as presence.
std::vector<std::string> childNames(const engine::Container& c) {
    std::vector<std::string> names;
    for (auto& child : c.children()) names.push_back(child->name);
    return names;
}

// Made as a game class would be: it notes what it could see when its hook ran.
class Gadget : public MovieClip {
public:
    // The values are copied here, inside the hook, because once creation has returned nothing
    // tells whether the children were there before the hook ran or came after it.
    void constructed() override {
        ++hookCalls;
        childrenAtHook = numChildren();
        framesAtHook = totalFrames();
        knobAtHook = getChildByName("knob") != nullptr;
    }
    int hookCalls = 0;
    // Starts at -1 so that a hook that never ran differs from one that ran on an empty clip, which
    // stores 0.
    int32_t childrenAtHook = -1;
    int32_t framesAtHook = 0;
    bool knobAtHook = false;
};

// The expected values in the tests are worked out from these numbers, so change both together.
// Cart has children that are missing on frame 1 ("flag" from frame 2, "label" on frame 3).
// Slider's knob has an x of 7 that its keys override and a y of 3 that they leave alone. Holder
// starts its Slider on frame 6.
const char* kFixture = R"({
  "palette": {"ink": "#102030"},
  "symbols": {
    "Wheel": {"children": [{"name": "tyre", "shape": [{"circle": [0, 0, 30.25], "fill": "ink"}]}]},
    "Ringed": {"children": [{"shape": [{"rect": [0, 0, 40, 20], "fill": "#f00", "stroke": [4, "ink"]}]}]},
    "Cart": {
      "frames": 3,
      "children": [
        {"name": "body", "x": 10, "y": 5, "rot": 90, "alpha": 0.5, "shape": [
          {"roundRect": [0, 0, 100, 40, 8], "fill": {"linear": [0, 0, 0, 40], "stops": [[0, "#fff"], [1, "ink", 0.5]]}}]},
        {"name": "front", "symbol": "Wheel", "x": 80, "props": {"nos": 2}},
        {"name": "flag", "span": [2, 3], "visible": false, "shape": [{"poly": [0, 0, 10, 5, 0, 10]}]},
        {"name": "label", "span": 3, "text": {"value": "GO", "size": 18, "bold": true, "align": "center",
                                              "box": [60, 30], "color": "#ffcc00", "outline": [2, "ink"]}},
        {"name": "group", "button": true, "mouseChildren": false, "frames": 2, "autoplay": true,
         "loop": false, "children": [{"name": "inner", "shape": [{"path": "M0 0 H20 V10 Z"}]}]}
      ]
    },
    "Pop": {"frames": 4, "loop": false, "children": [{"name": "dot", "shape": [{"circle": [0, 0, 2]}]}]},
    "Slider": {
      "frames": 11,
      "children": [{"name": "knob", "x": 7, "y": 3, "span": [1, 11], "shape": [{"rect": [0, 0, 2, 2]}],
                    "keys": [{"f": 1, "x": 0}, {"f": 11, "x": 100, "alpha": 0}]}]
    },
    "Holder": {"children": [{"name": "gadget", "symbol": "Slider", "frame": 6}]}
  }
})";

// GoogleTest makes a new object of this class for each test, so a class registered or a document
// loaded in one test does not reach the next.
class LibraryTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on an empty
    // library.
    void SetUp() override { ASSERT_TRUE(lib.loadString(kFixture, "fixture.json")); }

    // Loads one document and returns what went to stderr meanwhile.
    std::string messagesOf(const std::string& json, const std::string& source = "bad.json") {
        ::testing::internal::CaptureStderr();
        // The result is ignored because documents that fail to load are passed in too. The text
        // returned holds the messages of the load and of validate together.
        lib.loadString(json, source);
        lib.validate();
        return ::testing::internal::GetCapturedStderr();
    }

    // Already holds the fixture when a test body starts; messagesOf loads further documents into
    // the same library.
    Library lib;
};

// Follows one symbol from its JSON to display objects: plain fields, a shape with a gradient, a
// child that refers to another symbol, and a clip written inline.
TEST_F(LibraryTest, BuildsTheTreeOfASymbol) {
    auto cart = lib.createAs<MovieClip>("Cart");
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->totalFrames(), 3);
    // Frame 1: the flag and the label are not on their frames yet.
    EXPECT_THAT(childNames(*cart), ElementsAre("body", "front", "group"));

    auto body = cart->child<Shape>("body");
    ASSERT_TRUE(body);
    EXPECT_DOUBLE_EQ(body->x, 10);
    EXPECT_DOUBLE_EQ(body->rotation(), 90);
    EXPECT_DOUBLE_EQ(body->alpha, 0.5);
    // An ASSERT and not an EXPECT, since the next line indexes the first item and would read past
    // the end of an empty list.
    ASSERT_EQ(body->graphics.items().size(), 1u);
    const auto& fill = body->graphics.items()[0].fill;
    EXPECT_EQ(fill.kind, engine::Paint::Kind::Linear);
    ASSERT_EQ(fill.stops.size(), 2u);
    EXPECT_EQ(fill.stops[1].color, 0x102030u);  // a palette name
    // The third number of a stop is its opacity: [1, "ink", 0.5] gives 0.5.
    EXPECT_DOUBLE_EQ(fill.stops[1].alpha, 0.5);

    auto front = cart->child<MovieClip>("front");
    ASSERT_TRUE(front);
    // The tyre is written in Wheel and not in Cart, so finding it here shows that the reference
    // was filled with that symbol's children.
    EXPECT_TRUE(front->child<Shape>("tyre"));
    EXPECT_DOUBLE_EQ(front->prop("nos"), 2);

    auto group = cart->child<MovieClip>("group");
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->buttonMode);
    EXPECT_FALSE(group->mouseChildren);
    EXPECT_FALSE(group->loop);
    // The cart is checked for the same flags as the group, so a setting written on a child that
    // ended up on its parent would show.
    EXPECT_TRUE(cart->mouseChildren);
    EXPECT_TRUE(cart->loop);
    EXPECT_TRUE(group->isPlaying());
    // Cart has three frames but no "autoplay", so it stands still after creation, while the group
    // asks for it and plays.
    EXPECT_FALSE(cart->isPlaying());
    EXPECT_TRUE(group->child<Shape>("inner"));

    // A symbol that plays once holds its last frame.
    auto pop = lib.createAs<MovieClip>("Pop");
    ASSERT_TRUE(pop);
    pop->gotoAndPlay(2);
    // At one frame an advance, two steps take it from 2 to 4 and the other four must change
    // nothing. A clip that looped would go 3, 4, 1, 2, 3, 4 and also end on 4, so it is the
    // isPlaying check below that tells the two apart.
    for (int i = 0; i < 6; ++i) pop->advance();
    EXPECT_EQ(pop->currentFrame(), 4);
    EXPECT_FALSE(pop->isPlaying());
}

// Moves one clip forwards and back. A child that appears must take its place from the document,
// not the end of the list: the flag comes between "front" and "group", although "group" was
// already there.
TEST_F(LibraryTest, ChildrenComeAndGoWithTheirFrameSpans) {
    auto cart = lib.createAs<MovieClip>("Cart");
    cart->gotoAndStop(2);
    EXPECT_THAT(childNames(*cart), ElementsAre("body", "front", "flag", "group"));
    // Being on the list and being visible are separate: the span puts the flag on the clip at
    // frame 2, and "visible": false still hides it.
    EXPECT_FALSE(cart->getChildByName("flag")->visible);
    cart->gotoAndStop(3);
    EXPECT_THAT(childNames(*cart), ElementsAre("body", "front", "flag", "label", "group"));
    auto label = cart->child<TextField>("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "GO");
    EXPECT_TRUE(label->format.bold);
    EXPECT_EQ(label->format.align, engine::TextFormat::Align::Center);
    EXPECT_EQ(label->format.color, 0xFFCC00u);
    EXPECT_DOUBLE_EQ(label->format.outline, 2);
    EXPECT_DOUBLE_EQ(label->boxWidth, 60);
    // Going backwards must take out both children that frames 2 and 3 brought in.
    cart->gotoAndStop(1);
    EXPECT_THAT(childNames(*cart), ElementsAre("body", "front", "group"));
}

TEST_F(LibraryTest, KeyframesInterpolateAcrossFrames) {
    auto slider = lib.createAs<MovieClip>("Slider");
    // The knob is fetched once and read after each move. Its span of 1 to 11 covers the whole
    // clip, so the same object has to stay in place while its values change.
    auto knob = slider->getChildByName("knob");
    // The key at frame 1 says x 0, and that wins over the 7 written on the child itself.
    EXPECT_DOUBLE_EQ(knob->x, 0);
    slider->gotoAndStop(6);
    // Frame 6 is 5 of the 10 steps from key 1 to key 11, so x is 0 + 100 * 5 / 10 = 50.
    EXPECT_DOUBLE_EQ(knob->x, 50);
    // Only the last key names alpha. The first one falls back on the child's own value of 1, and
    // half way from 1 to 0 is 0.5.
    EXPECT_DOUBLE_EQ(knob->alpha, 0.5);
    EXPECT_DOUBLE_EQ(knob->y, 3);  // a field no key names keeps the child's own value
    slider->gotoAndStop(11);
    EXPECT_DOUBLE_EQ(knob->x, 100);

    // An instance can start on a frame of its own.
    auto holder = lib.createAs<MovieClip>("Holder");
    auto gadget = holder->child<MovieClip>("gadget");
    EXPECT_EQ(gadget->currentFrame(), 6);
    // The starting frame must also place the children: the knob stands at 50 as it does after
    // gotoAndStop(6), not at its frame 1 position.
    EXPECT_DOUBLE_EQ(gadget->getChildByName("knob")->x, 50);
}

// Sizes come from info, without the test building the symbol itself.
TEST_F(LibraryTest, InfoGivesSizesWithStrokes) {
    const engine::SymbolInfo* wheel = lib.info("Wheel");
    ASSERT_TRUE(wheel);
    // Twice the radius of 30.25. The fraction shows that sizes are not rounded to whole units.
    EXPECT_NEAR(wheel->width(), 60.5, 1e-9);
    EXPECT_NEAR(wheel->height(), 60.5, 1e-9);
    EXPECT_EQ(wheel->file, "fixture.json");
    // Half the stroke lies outside the rectangle on each side.
    EXPECT_NEAR(lib.info("Ringed")->width(), 44, 1e-9);
    EXPECT_EQ(lib.info("Cart")->totalFrames, 3);
    // An unknown name gives a null pointer rather than an entry of zero size, so callers have to
    // test the result before using it.
    EXPECT_EQ(lib.info("Nothing"), nullptr);
}

// A registered factory replaces the plain MovieClip for a symbol of that name. The art still fills
// the object, and constructed runs once, after that.
TEST_F(LibraryTest, RegisteredClassesAreMadeAsTheirClassWithTheHookAfterTheChildren) {
    lib.registerClass("Slider", [] { return std::make_shared<Gadget>(); });
    auto made = lib.createAs<Gadget>("Slider");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->hookCalls, 1);
    // One child and 11 frames are what Slider's art holds, so these values prove that the art was
    // in place when the hook ran.
    EXPECT_EQ(made->childrenAtHook, 1);
    EXPECT_EQ(made->framesAtHook, 11);
    EXPECT_TRUE(made->knobAtHook);

    // Nested instances are made as their class too.
    auto holder = lib.createAs<MovieClip>("Holder");
    // Holder itself has no class. The cast to Gadget succeeds only if the child that refers to
    // Slider went through the factory as well.
    auto nested = holder->child<Gadget>("gadget");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->hookCalls, 1);

    // A class with no art is still made, empty.
    lib.registerClass("CodeOnly", [] { return std::make_shared<Gadget>(); });
    EXPECT_TRUE(lib.has("CodeOnly"));
    auto codeOnly = lib.createAs<Gadget>("CodeOnly");
    ASSERT_TRUE(codeOnly);
    // Zero and not the initial -1: the hook ran, and found no children.
    EXPECT_EQ(codeOnly->childrenAtHook, 0);

    // Sizes are measured without running the game's classes.
    made->hookCalls = 0;
    ASSERT_TRUE(lib.info("Slider"));
}

// Sends each path through a whole document and compares the bounds that info reports. The shapes
// have a fill but no stroke, so the bounds are those of the outline alone.
TEST_F(LibraryTest, PathDataBuildsTheOutline) {
    struct Case {
        // Pasted into a JSON string as it stands, so it must hold no quotes or backslashes.
        const char* d;
        double x, y, w, h;
    };
    // Curves are measured where they run, not at their control points. The cubic with y values 0,
    // 10, 10, 0 peaks half way at 3/4 of 10, which is 7.5. The quadratic with control y 20 peaks
    // at 10. In the last case 1e1 is 10, 2.5e1 is 25 and .5e1 is 5, so the line runs from (10, 0)
    // to (25, 5).
    const Case cases[] = {
        {"M0 0 L10 0 L10 10 Z", 0, 0, 10, 10},
        {"m10 10 l5 0 v5 h-5 z", 10, 10, 5, 5},
        {"M0 0 H20 V10", 0, 0, 20, 10},
        {"M0 0 10 0 10 -4", 0, -4, 10, 4},   // pairs after a move are lines
        {"M0 0 Q10 20 20 0", 0, 0, 20, 10},  // a quadratic peaks half way to its control
        {"M0 0 C0 10 10 10 10 0", 0, 0, 10, 7.5},
        {"M0,0 c5-10,15-10,20,0", 0, -7.5, 20, 7.5},  // relative, numbers run together
        {"M5 5 L9 5 Z l0 3", 5, 5, 4, 3},             // after a close, from the subpath's start
        {"M1e1 0 L2.5e1 .5e1", 10, 0, 15, 5},
    };
    for (const Case& c : cases) {
        std::string json = std::string(R"({"symbols": {"P": {"children": [{"shape": [{"path": ")") +
                           c.d + R"(", "fill": "#000"}]}]}}})";
        // A new library for each case, so that "P" can't be left over from the case before.
        Library one;
        ASSERT_TRUE(one.loadString(json, "path.json")) << c.d;
        auto info = one.info("P");
        // Without valid bounds the numbers below would mean nothing, so the test ends here and
        // names the path.
        ASSERT_TRUE(info && info->bounds.valid) << c.d;
        EXPECT_NEAR(info->bounds.x, c.x, 1e-9) << c.d;
        EXPECT_NEAR(info->bounds.y, c.y, 1e-9) << c.d;
        EXPECT_NEAR(info->width(), c.w, 1e-9) << c.d;
        EXPECT_NEAR(info->height(), c.h, 1e-9) << c.d;
    }
}

// Each document holds one mistake, and the message has to say where it is. A child inside a child
// is named by its path, as in 'box/kid'.
TEST_F(LibraryTest, BadArtGetsAMessageNamingTheFileSymbolAndChild) {
    struct Case {
        const char* json;
        // A part of the message, not the whole of it; other text may stand before or after.
        const char* expected;
    };
    const Case cases[] = {
        {R"({"symbols": {"A": {"children": [{"name": "kid", "shape": [{"path": "M0 0 L10", "fill": "#000"}]}]}}})",
         "symbol 'A' child 'kid': path data"},
        {R"({"symbols": {"A": {"children": [{"name": "kid", "shape": [{"rect": [0, 0, 1], "fill": "#000"}]}]}}})",
         "\"rect\" ([x, y, w, h]) expected"},
        {R"({"symbols": {"A": {"children": [{"name": "kid", "shape": [{"rect": [0, 0, 1, 1], "fill": "mauve"}]}]}}})",
         "unknown colour \"mauve\""},
        {R"({"symbols": {"A": {"children": [{"name": "kid", "colour": "#fff", "shape": []}]}}})",
         "unknown field \"colour\""},
        {R"({"symbols": {"A": {"children": [{"name": "kid"}]}}})",
         "child 'kid': child has none of"},
        {R"({"symbols": {"A": {"children": [{"name": "kid", "symbol": "Ghost"}]}}})",
         "bad.json: symbol 'A' child 'kid': unknown symbol 'Ghost'"},
        {R"({"symbols": {"A": {"children": [{"name": "box", "children": [{"name": "kid", "symbol": "Ghost"}]}]}}})",
         "child 'box/kid': unknown symbol 'Ghost'"},
        {R"({"symbols": {"A": {"children": [{"name": "kid", "mouseChildren": false, "text": "x"}]}}})",
         "child 'kid': \"mouseChildren\" on a child that holds no children"},
        {R"({"symbols": {"A": {"loop": 0, "children": []}}})", "\"loop\" is not true or false"},
        {R"({"symbols": {"A": {"children": [}}})", "bad.json: malformed JSON"},
        {R"([1, 2])", "bad.json: no \"symbols\" object"},
    };
    for (const Case& c : cases) {
        // Most cases define a symbol "A", so a shared library would mix one case's symbols and
        // messages with another's.
        Library fresh;
        ::testing::internal::CaptureStderr();
        fresh.loadString(c.json, "bad.json");
        // Runs inside the capture as well, so a message counts whether it is the load or the
        // validation that writes it.
        fresh.validate();
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.expected)) << c.json;
    }
}

// A mistake costs the smallest part that holds it: a child that refers to an unknown symbol is
// dropped, while a child with one bad shape entry keeps its other entries.
TEST_F(LibraryTest, BadPartsAreLeftOutAndTheRestLoads) {
    std::string messages = messagesOf(R"({"symbols": {"Mixed": {"children": [
        {"name": "ok", "shape": [{"rect": [0, 0, 5, 5], "fill": "#fff"}]},
        {"name": "ghost", "symbol": "Ghost"},
        {"name": "broken", "shape": [{"circle": [0, 0], "fill": "#fff"}, {"rect": [0, 0, 2, 2], "fill": "#fff"}]}
    ]}}})");
    EXPECT_THAT(messages, HasSubstr("unknown symbol 'Ghost'"));
    ::testing::internal::CaptureStderr();
    // Creation is captured and its text dropped, to keep anything it writes out of the test
    // output. The message that matters was checked above.
    auto mixed = lib.createAs<MovieClip>("Mixed");
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(mixed);
    EXPECT_THAT(childNames(*mixed), ElementsAre("ok", "broken"));
    // The circle has two numbers and no radius, so it is left out and the rectangle after it is
    // the one item that remains.
    EXPECT_EQ(mixed->child<Shape>("broken")->graphics.items().size(), 1u);

    // A malformed file adds nothing and leaves what was loaded.
    messagesOf("{ not json", "worse.json");
    EXPECT_TRUE(lib.has("Cart"));
}

// Each failure gives a null pointer or a smaller tree together with a message, and does not throw
// or recurse without end.
TEST_F(LibraryTest, UnknownNamesAndLoopsGiveNothingWithAMessage) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(lib.create("Nope"), nullptr);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("no symbol 'Nope'"));

    // Asking for the wrong type: nothing, and a message.
    ::testing::internal::CaptureStderr();
    // Cart exists but is a MovieClip, so the cast fails. The message differs from the one for an
    // unknown name.
    EXPECT_EQ(lib.createAs<TextField>("Cart"), nullptr);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("'Cart' is not of the type"));

    messagesOf(R"({"symbols": {"Loop": {"children": [{"name": "me", "symbol": "Loop"}]}}})");
    ::testing::internal::CaptureStderr();
    auto loop = lib.createAs<MovieClip>("Loop");
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("'Loop' contains itself"));
    ASSERT_TRUE(loop);
    // The outer Loop is made and the one inside it is refused, which leaves 0 children.
    EXPECT_EQ(loop->numChildren(), 0);
}

TEST(LibraryFolder, MissingFolderAndFilesInNameOrder) {
    Library lib;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(lib.loadFolder("/nonexistent/art"));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("no art folder at /nonexistent/art"));

    // The process id keeps test runs at the same time out of each other's folder. The remove_all
    // below clears what an earlier run with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("vm-library-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before loadFolder reads it.
    std::ofstream(dir / "a.json")
        << R"({"symbols": {"X": {"frames": 1}, "Y": {"children": [{"name": "z", "symbol": "Z"}]}}})";
    std::ofstream(dir / "b.json") << R"({"symbols": {"X": {"frames": 4}, "Z": {"frames": 2}}})";
    std::ofstream(dir / "c.json") << "{ broken";
    std::ofstream(dir / "notes.txt") << "not art";
    ::testing::internal::CaptureStderr();
    // The result is true although c.json is malformed: a broken file costs its own symbols, not
    // the folder.
    EXPECT_TRUE(lib.loadFolder(dir.string()));
    std::string messages = ::testing::internal::GetCapturedStderr();
    // Removed before the checks, so a failed one leaves no folder behind. The lookups below
    // therefore run with the files already gone.
    fs::remove_all(dir);
    EXPECT_THAT(messages, AllOf(HasSubstr("b.json: symbol 'X' replaces the one from a.json"),
                                HasSubstr("c.json: malformed JSON")));
    // A symbol in a later file is found by one in an earlier file.
    EXPECT_THAT(messages, ::testing::Not(HasSubstr("unknown symbol")));
    // X has 1 frame in a.json and 4 in b.json; the file later in name order wins.
    EXPECT_EQ(lib.info("X")->totalFrames, 4);
    EXPECT_EQ(lib.createAs<MovieClip>("Y")->child<MovieClip>("z")->totalFrames(), 2);
}

// Compares a library that loads the folder with one that reads the same text whole. Both must give
// the same symbols, but the first reports a symbol's mistakes when that symbol is asked for.
TEST(LibraryFolder, AFileIsReadASymbolAtATimeAsItIsAskedFor) {
    // Large as the level clips (over 256 KiB): a padding symbol of many rectangles, a good one,
    // one that names a symbol nobody has and one whose body is not art; a palette the symbols
    // use. The small file beside it is only indexed too.
    std::string pad = R"("Pad": {"children": [)";
    // An entry is about 49 characters with its comma, so 6000 of them come to about 294,000, over
    // the 262,144 that the size check below asks for.
    for (int i = 0; i < 6000; ++i)
        pad += std::string(i ? "," : "") + R"({"name": "r", "shape": [{"rect": [0, 0, 1, 1]}]})";
    pad += "]}";
    const std::string big = R"({"palette": {"ink": "#102030"}, "symbols": {)" + pad +
                            R"(, "Good": {"frames": 3, "children": [{"name": "s",
                                 "shape": [{"rect": [0, 0, 40, 20], "fill": "ink"}]}]},
                               "Lost": {"children": [{"name": "x", "symbol": "Nowhere"}]},
                               "Bad": {"frames": "three", "children": 7},
                               "Uses": {"children": [{"name": "g", "symbol": "Small"}]}}})";
    // Guards the test itself: with less padding the file would no longer count as large, and the
    // checks below could pass without trying what they are for.
    ASSERT_GT(big.size(), size_t(256) << 10);
    fs::path dir = fs::temp_directory_path() / ("vm-library-big-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "big.json") << big;
    std::ofstream(dir / "small.json") << R"({"symbols": {"Small": {"frames": 2}}})";
    Library lazy;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(lazy.loadFolder(dir.string()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing of big.json read yet";
    // Bad is known by name although its body is not usable, because the body has not been looked
    // at yet.
    EXPECT_TRUE(lazy.has("Good") && lazy.has("Bad") && lazy.has("Small"));
    // The names of both files come as one sorted list, not in file order.
    EXPECT_THAT(lazy.names(), ElementsAre("Bad", "Good", "Lost", "Pad", "Small", "Uses"));

    // Read when asked for, the same as when the file is read whole.
    Library whole;
    ASSERT_TRUE(whole.loadString(big, "big.json"));
    ASSERT_TRUE(whole.loadString(R"({"symbols": {"Small": {"frames": 2}}})", "small.json"));
    for (const char* name : {"Good", "Uses"}) {
        ASSERT_TRUE(lazy.info(name)) << name;
        EXPECT_EQ(lazy.info(name)->totalFrames, whole.info(name)->totalFrames) << name;
        // An exact comparison of doubles is right here, since both libraries work from the same
        // text.
        EXPECT_EQ(lazy.info(name)->width(), whole.info(name)->width()) << name;
        EXPECT_EQ(lazy.info(name)->file, "big.json");
    }
    auto good = lazy.createAs<MovieClip>("Good");
    ASSERT_TRUE(good);
    auto shape = good->child<Shape>("s");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->graphics.items().front().fill.color, 0x102030u) << "the file's palette";
    // Uses stands in big.json and Small in small.json, so reading one symbol must be able to reach
    // into another file.
    EXPECT_EQ(lazy.createAs<MovieClip>("Uses")->child<MovieClip>("g")->totalFrames(), 2);

    // What is wrong with a symbol is said when it is read, naming the file.
    ::testing::internal::CaptureStderr();
    // Neither Lost nor Bad has been asked for before this point. The results don't matter; the
    // calls are made to have the symbols read.
    lazy.create("Lost");
    lazy.create("Bad");
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, AllOf(HasSubstr("big.json"), HasSubstr("unknown symbol 'Nowhere'"),
                                HasSubstr("symbol 'Bad'")));

    // A large file that is not well formed is read whole at once, and says so.
    std::ofstream(dir / "big.json") << big.substr(0, big.size() - 2);
    // The cut takes off the last two braces, which close "symbols" and the document, so the damage
    // lies at the very end of the file. A new library is used because lazy has already loaded the
    // good version.
    Library broken;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(broken.loadFolder(dir.string()));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("big.json: malformed JSON"));
    // Good stands complete before the cut, yet it is not offered: a malformed file adds none of
    // its symbols.
    EXPECT_FALSE(broken.has("Good"));
    fs::remove_all(dir);
}

// The game's own art: names and sizes its code relies on.
class GameArt : public ::testing::Test {
protected:
    // Runs once for the whole group, since the art is the same for each test. The messages are
    // kept for the test that checks them.
    static void SetUpTestSuite() {
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(art.loadFolder(kArt));
        messages = ::testing::internal::GetCapturedStderr();
    }
    // Shared by the tests of this group, so they build their own clips from it and must not
    // register classes or load more art into it.
    static Library art;
    static std::string messages;
};
Library GameArt::art;
std::string GameArt::messages;

TEST_F(GameArt, LoadsWithoutAMessage) { EXPECT_EQ(messages, ""); }

// The game shows progress by frame number, so frame n must fill n hundredths of the bar: 0.37 on
// frame 37.
TEST_F(GameArt, PreloaderHasTheLogoAndAHundredFrameBar) {
    auto pre = art.createAs<MovieClip>("preloaderScreen_1");
    ASSERT_TRUE(pre);
    EXPECT_THAT(childNames(*pre), ElementsAre("loadingLogo", "preloaderBar"));
    auto bar = pre->child<MovieClip>("preloaderBar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->totalFrames(), 100);
    auto fill = bar->getChildByName("fill");
    ASSERT_TRUE(fill);
    for (int32_t n : {1, 37, 99, 100}) {
        bar->gotoAndStop(n);
        EXPECT_NEAR(fill->scaleX, n / 100.0, 1e-12) << "frame " << n;
    }
    // Full, the bar fills its track.
    engine::Rect track = bar->getChildByName("track")->boundsInParent();
    // The loop above ends on frame 100, so this is the full bar. Keep 100 last in its list.
    engine::Rect full = fill->boundsInParent();
    EXPECT_GE(full.x, track.x);
    EXPECT_LE(full.right(), track.right());
    EXPECT_GT(full.width, 0.9 * track.width);
}

TEST_F(GameArt, TitleHasItsButtonsAndCoversWideScreens) {
    auto title = art.createAs<MovieClip>("TitleScreen");
    ASSERT_TRUE(title);
    for (const char* name : {"playTitle", "options", "moreg"}) {
        auto button = title->child<MovieClip>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->buttonMode) << name;
        EXPECT_GT(button->width(), 50) << name;
    }
    // A 525 high plane at 20:9 is about 1166.7 wide. That is 466.7 more than the design's 700, or
    // about 233.3 on each side.
    engine::Rect bg = title->getChildByName("bg")->boundsInParent();
    // 20:9 shows x -233..933 of the design plane.
    EXPECT_LE(bg.x, -233);
    EXPECT_GE(bg.right(), 933);
    EXPECT_LE(bg.y, 0);
    EXPECT_GE(bg.bottom(), 525);
}

// The parts are looked up by the names the game's class uses, and their places are checked in the
// panel's own coordinates, so they hold wherever the panel stands.
TEST_F(GameArt, PromotionPanelHasThePartsItsClassWires) {
    auto big = art.createAs<MovieClip>("mobileBigAd");
    ASSERT_TRUE(big);
    auto panel = big->child<MovieClip>("container");
    ASSERT_TRUE(panel);
    for (const char* name : {"bg", "openBtn", "closeBtn", "container"})
        EXPECT_TRUE(panel->getChildByName(name)) << name;
    auto closeBtn = panel->child<MovieClip>("closeBtn");
    ASSERT_TRUE(closeBtn);
    EXPECT_GE(closeBtn->totalFrames(), 2);
    auto ad = panel->child<MovieClip>("container")->child<MovieClip>("ad");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->numChildren(), 0);  // its lowest child is the picture a close takes out

    // The background ends at the design area's right edge; the open tab sticks out beyond it.
    engine::Rect bg = panel->getChildByName("bg")->boundsInParent();
    // One unit of tolerance, as the background has to meet the screen edge without being drawn to
    // an exact number.
    EXPECT_NEAR(bg.right(), 700, 1);
    EXPECT_LE(bg.x, -466);  // wide enough to cover 20:9 when shifted by the overhang
    engine::Rect open = panel->getChildByName("openBtn")->boundsInParent();
    EXPECT_GE(open.x, 690);
    EXPECT_GE(open.right(), 740);
    EXPECT_NEAR(open.y + open.height / 2, 338, 2);
    engine::Rect close = panel->getChildByName("closeBtn")->boundsInParent();
    EXPECT_LE(close.right(), 700);  // on the screen while the panel is open

    // Until the game sets it up, the panel waits off every screen.
    EXPECT_LE(panel->getBounds(big.get()).right(), -262);
}

}  // namespace
