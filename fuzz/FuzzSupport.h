#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

// What the fuzz targets share: a scratch folder in memory, writing the input to a file, and the
// check that turns a broken promise into a crash the fuzzer keeps.

// A fresh folder of this process for the target, in /dev/shm when there is one (no disk writes
// at thousands of runs a second). The readers' complaints on std::cerr are silenced unless
// VM_FUZZ_VERBOSE is set: a fuzzer feeds them broken input on every run.
std::filesystem::path fuzzScratchFolder(const char* target);

void fuzzWriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size);

// Aborts with the promise that failed.
void fuzzCheck(bool held, const char* promise);
