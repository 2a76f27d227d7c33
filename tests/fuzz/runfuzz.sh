#!/usr/bin/env bash
# Runs one fuzz target on a corpus that starts from its seeds (files, or the
# files of directories). A crash, leak, overflow or failed property writes
# the input to CORPUS-ROOT/artifacts/<target>-crash-... and fails.
#
# usage: runfuzz.sh TARGET-BINARY SECONDS CORPUS-ROOT [SEED...]
#
# As the tests run it, the target runs SECONDS on a fresh corpus
# (CORPUS-ROOT/test/<target>). With QAVO_FUZZ_SECONDS set it runs that long
# instead (0: until stopped) and keeps its corpus in CORPUS-ROOT/kept/<target>
# from run to run.
set -euo pipefail
binary=$1 seconds=$2 root=$3
shift 3
name=$(basename "$binary")
# The tests' short run starts from a fixed seed, so that it tries the same
# inputs on every machine and a finding repeats; the long run seeds at random.
fixedSeed=()
if [[ -n "${QAVO_FUZZ_SECONDS:-}" ]]; then
  seconds=$QAVO_FUZZ_SECONDS
  corpus=$root/kept/$name
else
  corpus=$root/test/$name
  rm -rf "$corpus"
  fixedSeed=(-seed=1)
fi
mkdir -p "$corpus" "$root/artifacts"
for seed in "$@"; do
  if [[ -d "$seed" ]]; then
    find "$seed" -maxdepth 1 -type f -exec cp -f {} "$corpus"/ \;
  elif [[ -f "$seed" ]]; then
    cp -f "$seed" "$corpus"/
  fi
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$binary" "${fixedSeed[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
  -artifact_prefix="$root/artifacts/$name-" "$corpus"
