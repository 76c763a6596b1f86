/*
 * Gives fuzz targets a scratch folder, a file writer and a check that aborts; the writer reports
 * stream errors through that check.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

fs::path fuzzScratchFolder(const char* target) {
    // With no buffer std::cerr drops its output, while fuzzCheck() still gets through by writing
    // to stderr with fprintf.
    if (std::getenv("VM_FUZZ_VERBOSE") == nullptr) std::cerr.rdbuf(nullptr);
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps targets that run side by side out of each other's folders.
    const fs::path folder =
        base / ("vm-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

void fuzzWriteFile(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    fuzzCheck(bool(out), "the input can be written to the scratch folder");
}

void fuzzCheck(bool held, const char* promise) {
    if (held) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
}
