#!/usr/bin/env bash
# Builds the test configuration with clang (AddressSanitizer, UBSan and the
# libFuzzer instrumentation, in build/test) and runs every test program and
# every fuzz target for a few seconds, side by side. Prints the time of each
# phase ("test.sh: phase <name> <seconds>s", read by tools/ci-time) and ends
# with the count of test cases: "tests: N passed, N failed, N skipped".
set -euo pipefail
cd "$(dirname "$0")"
started=$SECONDS
phase() {
  echo "test.sh: phase $1 $((SECONDS - started))s"
  started=$SECONDS
}

./setup --check 2>/dev/null || ./setup
if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "test.sh: clang is missing; the test build needs it (./setup installs it)" >&2
  exit 1
fi
phase setup
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQAVO_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
phase configure
cmake --build build/test
phase build

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
results=$PWD/build/test/test-results
rm -rf "$results"
mkdir -p "$results"
status=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" --timeout 600 \
  --output-junit "$results/ctest.xml" || status=$?
phase tests
/usr/bin/python3 tools/testsummary.py "$results" || status=1
exit "$status"
