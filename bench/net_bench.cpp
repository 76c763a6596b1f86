// What a big picture costs the game's thread: decoding a 4096 x 4096 PNG where it is asked
// for (the baseline), against the time spent in Http::poll() from its request to its
// completion, which decodes on a thread of its own.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/net/Http.h"
#include "engine/net/ImageDecoder.h"

namespace {

constexpr int kSide = 4096;

// A picture that does not compress to nothing: a colour gradient with a fine checker.
std::string bigPng() {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch);
        for (int x = 0; x < kSide; ++x) {
            const uint32_t check = ((x ^ y) & 4) ? 0x30 : 0;
            row[x] = 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | check;
        }
    }
    const auto file = std::filesystem::temp_directory_path() / "vm-net-bench.png";
    IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(file);
    return bytes.str();
}

const std::string& picture() {
    static const std::string bytes = bigPng();
    return bytes;
}

void BM_DecodeOnTheCaller(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::ImageDecoder::decode(picture()));
}
BENCHMARK(BM_DecodeOnTheCaller)->Unit(benchmark::kMillisecond)->Iterations(5);

// Manual time: only what poll() holds the calling thread, summed over the polls of one picture.
void BM_GameThreadPerPicture(benchmark::State& state) {
    ::setenv("no_proxy", "127.0.0.1", 1);
    httplib::Server server;
    server.Get("/big.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(picture(), "image/png");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.png";
    engine::Http http;
    for (auto _ : state) {
        bool done = false;
        engine::BitmapDataPtr kept;  // the game keeps what it shows: a release is no decode
        http.getImage(
            url,
            [&](engine::BitmapDataPtr pixels) {
                kept = std::move(pixels);
                done = true;
            },
            [&](const std::string&) { done = true; });
        std::chrono::duration<double> held{0};
        std::chrono::duration<double> longest{0};
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            http.poll();
            const std::chrono::duration<double> once = std::chrono::steady_clock::now() - start;
            held += once;
            longest = std::max(longest, once);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(held.count());
        state.counters["longest_poll_ms"] = longest.count() * 1000;
    }
    state.counters["png_MiB"] = double(picture().size()) / (1 << 20);
    server.stop();
    thread.join();
}
BENCHMARK(BM_GameThreadPerPicture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
