/*
 * Maps a WAV file read-only and hands out a pointer to its samples without copying them. open()
 * checks the header and the byte order, then maps the whole file, and the object owns that mapping
 * until its destructor unmaps it. release() may drop pages in between, since a later read brings
 * them back from the file.
 */
#include "engine/sound/MappedPcm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/sound/WavHeader.h"

namespace engine {

std::unique_ptr<MappedPcm> MappedPcm::open(const std::string& path, int32_t rate,
                                           int32_t channels) {
    std::string error;
    auto header = WavHeader::read(path, error);
    if (!header || !header->integerPcm() || header->bitsPerSample() != 16 ||
        header->rate() != rate || header->channels() != channels)
        return nullptr;
    // Samples are little-endian in the file, as the device takes them on this machine.
    const uint16_t probe = 1;
    if (*reinterpret_cast<const uint8_t*>(&probe) != 1) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    const size_t bytes = size_t(header->frames()) * size_t(channels) * 2;
    const size_t offset = size_t(header->dataOffset());
    void* map = MAP_FAILED;
    // The size check keeps the samples inside the file. mmap wants a page-aligned offset, so the
    // file is mapped from 0 and the offset added to the pointer. The mapping outlives the closed
    // descriptor.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && offset + bytes <= size_t(st.st_size))
        map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return nullptr;
    return std::unique_ptr<MappedPcm>(
        new MappedPcm(map, size_t(st.st_size), static_cast<const uint8_t*>(map) + offset, bytes));
}

MappedPcm::MappedPcm(void* map, size_t mapBytes, const uint8_t* samples, size_t bytes)
    : map_(map), mapBytes_(mapBytes), samples_(samples), bytes_(bytes) {}

MappedPcm::~MappedPcm() { munmap(map_, mapBytes_); }

void MappedPcm::release(size_t keepFrom, size_t keepTo) const {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    auto drop = [&](size_t from, size_t to) {
        // Start rounds up and end down, so a page shared with kept bytes stays: with 4096-byte
        // pages and samples 44 bytes into the map, drop(0, 10000) frees only 4096 to 8192.
        const uintptr_t start = (uintptr_t(samples_) + from + page - 1) / page * page;
        const uintptr_t end = (uintptr_t(samples_) + to) / page * page;
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    };
    keepTo = std::min(keepTo, bytes_);
    keepFrom = std::min(keepFrom, keepTo);
    drop(0, keepFrom);
    drop(keepTo, bytes_);
}

}  // namespace engine
