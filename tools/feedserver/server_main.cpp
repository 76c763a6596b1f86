// vm_feedserver: serves a promotion feed for the game to try its promotion panel and mini ads.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "FeedServer.h"
#include "ServerOptions.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServerOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "vm_feedserver: " << error << "\n" << ServerOptions::usage();
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    const std::string folder = options->folder.empty() ? VM_FEED_SAMPLE_DIR : options->folder;
    std::error_code notThere;
    if (!std::filesystem::is_directory(folder, notThere)) {
        std::cerr << "vm_feedserver: the folder " << folder << " does not exist or is no folder"
                  << (options->folder.empty() ? " (build the target vm_feed_sample)" : "") << "\n";
        return 2;
    }
    FeedServer server(folder);
    if (!server.bind(options->port)) return 1;
    // The first line is for scripts: the address to point the game's feedServer setting at.
    std::cout << server.address() << std::endl;
    std::cerr << "vm_feedserver: serving " << folder << " at " << server.address()
              << FeedServer::kFeedPath << "\n";
    server.listen();
    return 0;
}
