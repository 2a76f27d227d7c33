#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UBSan) and runs every
# test; builds the fuzz targets with clang (build/fuzz) and runs each for a
# few seconds beside the tests.
set -euo pipefail
cd "$(dirname "$0")"
./setup --check 2>/dev/null || ./setup
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQAVO_SANITIZE=ON >/dev/null
cmake --build build/test
if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "test.sh: clang is missing; the fuzz targets need it (./setup installs it)" >&2
  exit 1
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQAVO_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fuzz targets take three processors for their few seconds each.
ctest --test-dir build/fuzz --output-on-failure -j 3 --timeout 300 >build/fuzz/fuzz-tests.log 2>&1 &
fuzz=$!
status=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" --timeout 600 || status=$?
if wait "$fuzz"; then
  tail -n 3 build/fuzz/fuzz-tests.log
else
  cat build/fuzz/fuzz-tests.log
  status=1
fi
exit "$status"
