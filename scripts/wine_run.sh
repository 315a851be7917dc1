#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (CTest uses this
# as its cross-compiling emulator).
#
# The program writes into a file that is streamed to our output until the
# program ends, never into our output itself: every process Wine starts for
# it inherits its Unix standard error, and one of them (the desktop process,
# started by the first window in the prefix) lives on while any window of
# another program does. A runner reading our output until it closes would
# wait for that process, not for the program.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
lite_wine_prepare
output="$(mktemp "${TMPDIR:-/tmp}/lite_wine_run.XXXXXX")"
trap 'rm -f "$output"' EXIT
set +e
# (A background job would read from /dev/null unless told otherwise.)
"$(lite_wine_loader_for "$1")" "$@" <&0 >"$output" 2>&1 &
program=$!
# tail reads to the end once more after the program ended, then stops.
tail -n +1 -s 0.2 -f --pid="$program" "$output" &
follower=$!
wait "$program"
status=$?
wait "$follower"
exit "$status"
