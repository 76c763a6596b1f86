#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset, clang with ASan/UBSan) and runs every target
# at once for SECONDS (default 600), each from its seed corpus in fuzz/corpus/NAME with its
# dictionary fuzz/dict/NAME.dict if there is one. What the runs find grows in
# build-fuzz/corpus/NAME; crashing inputs land in build-fuzz/findings/NAME/; each run's log is
# build-fuzz/NAME.log. More libFuzzer options can come in $FUZZ_OPTIONS (say "-len_control=0").
# Usage: scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

names=("$@")
if ((${#names[@]} == 0)); then
  for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
fi
pids=()
for name in "${names[@]}"; do
  work=build-fuzz/corpus/$name
  findings=build-fuzz/findings/$name
  mkdir -p "$work" "$findings"
  args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
  if [[ -f fuzz/dict/$name.dict ]]; then args+=(-dict="fuzz/dict/$name.dict"); fi
  read -ra extra <<<"${FUZZ_OPTIONS:-}"
  args+=("${extra[@]}")
  "build-fuzz/fuzz/fuzz_$name" "${args[@]}" "$work" "fuzz/corpus/$name" \
    >"build-fuzz/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} found a fault: see build-fuzz/${names[$i]}.log" >&2
    status=1
  fi
  log=build-fuzz/${names[$i]}.log
  { grep -E " cov: " "$log" | tail -1; grep -E "^stat::" "$log"; } | sed "s/^/${names[$i]}: /" || true
done
exit $status
