/*
 * Builds the test data of the promotion tests in memory: encoded pictures, feed documents and the
 * entries they list. Lists from entries() go into feedXml(), which runs imagesXml() once for the
 * big ads and once for the mini ads, while png() makes the bytes a server can answer with. No
 * state is kept between calls, so their order is free.
 */
#include "support/PromoFeeds.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>

namespace {
struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
}  // namespace

std::string png(int w, int h) {
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(surface.get(), nullptr, 0xFF3366CC);
    // A memory stream cannot grow, so the buffer holds the raw pixels plus 64 KiB for headers and
    // poor compression: a 10 x 10 picture gets 65536 + 400 bytes.
    std::vector<char> buffer(65536 + size_t(w) * size_t(h) * 4);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(surface.get(), out, 0), 0) << IMG_GetError();
    // The write position is the encoded length; it must be read before the close, which frees the
    // stream.
    const auto size = size_t(SDL_RWtell(out));
    SDL_RWclose(out);
    return std::string(buffer.data(), size);
}

std::string imagesXml(const std::vector<Entry>& entries, const std::string& base) {
    std::string xml;
    for (auto& e : entries) {
        xml += "<image ID=\"" + e.id + "\" URL=\"" + base + e.path + "\" LINK=\"" + e.link + "\"/>";
    }
    return xml;
}

std::string feedXml(const std::string& base, const std::vector<Entry>& big,
                    const std::vector<Entry>& mini, const std::string& delay) {
    return "<?xml version=\"1.0\"?><feed><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat "
           "NAME=\"car-bike\">" +
           imagesXml(big, base) +
           "</cat></ad></ads><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"" + delay +
           "\"><cat NAME=\"car-bike\">" + imagesXml(mini, base) + "</cat></ad></miniads></feed>";
}

std::vector<Entry> entries(const std::string& prefix, int n) {
    std::vector<Entry> list;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        list.push_back(
            {"7" + k, "/" + prefix + "/" + k + ".png", "https://play.example/" + prefix + k});
    }
    return list;
}

std::vector<std::string> idsOf(const std::vector<FeedImage>& list) {
    std::vector<std::string> ids;
    for (auto& e : list) ids.push_back(e.ID);
    return ids;
}
