#!/usr/bin/env bash
# Builds the release configuration and starts qavo with the given files,
# which are taken from the directory run.sh was started in.
set -euo pipefail
start=$PWD
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
./setup --check 2>/dev/null || ./setup
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target qavo
cd "$start"
exec "$root/build/release/shell/qavo" "$@"
