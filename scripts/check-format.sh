#!/usr/bin/env bash
# Fails when a C++ file of the tree strays from .clang-format. The version is pinned: another
# clang-format release lays some constructs out differently and would fail a clean tree.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
if ! "$format" --version 2>/dev/null | grep -q "version 14\."; then
  echo "check-format: needs clang-format 14 ($format); scripts/install-deps.sh --test installs it" >&2
  exit 2
fi
# The layer check's test tree is written wrongly on purpose.
git ls-files -z '*.cpp' '*.h' ':!tests/layers/' | xargs -0 "$format" --dry-run -Werror
