#!/usr/bin/env bash
# Installs the dependencies, builds everything with warnings as errors and runs the test suite.
# With --asan it does the same in the AddressSanitizer/UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/check-format.sh
preset=ci
if [[ ${1:-} == --asan ]]; then preset=asan; fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
ctest --preset "$preset"
