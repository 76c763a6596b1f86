// The network's and the pictures' libraries opened on first use: neither libcurl nor SDL2_image
// is part of the game's start. libcurl is opened at the first poll that has a transfer to hand
// it, SDL2_image at the first picture decoded. In its own program, which links neither.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/CurlApi.h"
#include "engine/net/Http.h"
#include "engine/net/ImageDecoder.h"
#include "engine/net/SharedLibrary.h"

namespace {

using engine::Http;
using engine::SharedLibrary;

bool isMapped(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

bool curlIsMapped() { return isMapped("libcurl.so.4"); }

TEST(SharedLibrary, OpensALibraryFindsItsFunctionsAndSaysWhatIsMissing) {
    struct Case {
        const char* soname;
        const char* symbol;
        bool loaded;
        bool found;
        std::string error;
    };
    const Case cases[] = {
        {"libm.so.6", "cos", true, true, ""},
        {"libm.so.6", "vm_no_such_function", true, false, "libm.so.6 has no vm_no_such_function"},
        {"libvm-no-such-library.so.1", "cos", false, false,
         "cannot open libvm-no-such-library.so.1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.symbol);
        SharedLibrary lib(c.soname);
        EXPECT_EQ(lib.loaded(), c.loaded);
        double (*function)(double) = nullptr;
        EXPECT_EQ(lib.find(c.symbol, function), c.found);
        EXPECT_EQ(function != nullptr, c.found);
        if (c.found) {
            EXPECT_EQ(function(0), 1.0);
        }
        EXPECT_EQ(lib.error().rfind(c.error, 0), 0u) << lib.error();
    }
}

// Declared before the test that opens libcurl for itself, so it runs first in a whole run of
// the program too.
TEST(HttpFirstUse, LibcurlOpensAtTheFirstPollWithATransferToHandIt) {
    ASSERT_FALSE(curlIsMapped()) << "the test program must not link libcurl";
    std::vector<std::string> events;
    Http http(Http::Timing::Wait);
    // A refused address and a cancelled request hand libcurl nothing.
    http.getText("ftp://127.0.0.1/feed", nullptr,
                 [&](const std::string&) { events.push_back("refused"); });
    const uint64_t cancelled = http.getText("http://127.0.0.1:9/a", nullptr, nullptr);
    http.cancel(cancelled);
    http.poll();
    EXPECT_EQ(events, std::vector<std::string>{"refused"});
    EXPECT_FALSE(curlIsMapped()) << "no transfer yet, no libcurl";

    http.getText(
        "http://127.0.0.1:9/feed", [&](const std::string&) { events.push_back("text"); },
        [&](const std::string&) { events.push_back("no connection"); });
    EXPECT_FALSE(curlIsMapped()) << "starting a request opens nothing";
    EXPECT_EQ(http.inFlight(), 1u);
    http.poll();
    EXPECT_TRUE(curlIsMapped());
    EXPECT_EQ(events, (std::vector<std::string>{"refused", "no connection"}));
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST(CurlApi, EveryFunctionIsFound) {
    std::string why;
    const engine::CurlApi* curl = engine::CurlApi::get(&why);
    ASSERT_NE(curl, nullptr) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(engine::CurlApi::get(), curl) << "opened once";
    CURL* easy = curl->easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_EQ(curl->easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
    EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
    curl->easy_cleanup(easy);
}

// A 2 x 1 PNG: an opaque red pixel and a half-covered blue one.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02"
    "\x00\x00\x00\x01\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54"
    "\x78\x9c\x63\xf8\xcf\xc0\x00\x42\x0d\x00\x0f\x7a\x03\x7e\x77\xe9\x7f\x97\x00\x00\x00\x00"
    "\x49\x45\x4e\x44\xae\x42\x60\x82",
    71);

TEST(ImageDecoderFirstUse, SdlImageOpensAtTheFirstPictureDecoded) {
    const char* soname = "libSDL2_image-2.0.so.0";
    ASSERT_FALSE(isMapped(soname)) << "the test program must not link SDL2_image";
    std::string why;
    // Bytes that are no picture, or claim too many pixels, are refused before any codec.
    EXPECT_EQ(engine::ImageDecoder::decode("GIF89a", &why), nullptr);
    EXPECT_EQ(engine::ImageDecoder::decode(kPng, &why, 1), nullptr);
    EXPECT_FALSE(isMapped(soname));

    const auto pixels = engine::ImageDecoder::decode(kPng, &why);
    ASSERT_NE(pixels, nullptr) << why;
    EXPECT_TRUE(isMapped(soname));
    ASSERT_EQ(pixels->width, 2);
    ASSERT_EQ(pixels->height, 1);
    EXPECT_EQ(pixels->pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels->pixels[1], 0x80000080u) << "premultiplied";
}

}  // namespace
