#!/bin/bash
# Runs a command under a virtual X server of its own. The server chooses a
# free display number itself and tells it through a descriptor, so tests
# started side by side never pick the same number and never end up talking
# to another test's server (which goes away when that test ends). The server
# never resets when its last client leaves: a test that closes its display
# and opens it again would otherwise meet a server in the middle of its reset.
# Usage: own_xvfb.sh WIDTHxHEIGHTxDEPTH command [arguments...]
set -u
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/qavo-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
finish() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM INT
number=""
for _ in $(seq 1 300); do
    number=$(head -n 1 "$dir/display" 2>/dev/null)
    [ -n "$number" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "own_xvfb: the X server did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$number" ]; then
    echo "own_xvfb: the X server gave no display number within 30 s" >&2
    exit 1
fi
DISPLAY=":$number" "$@"
