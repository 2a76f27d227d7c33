#!/usr/bin/env bash
# Builds the release configuration and starts qavo with the given files.
set -euo pipefail
cd "$(dirname "$0")"
./setup --check 2>/dev/null || ./setup
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target qavo
exec build/release/shell/qavo "$@"
