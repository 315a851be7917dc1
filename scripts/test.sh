#!/usr/bin/env bash
# Sets everything up (see setup.sh), then runs the whole test suite: the
# unit tests under Wine through CTest and the end-to-end tests with pytest.
# Every phase runs even when an earlier one failed, so that one run shows
# all failures; the exit status is non-zero if any phase failed, and the
# phases' durations are printed at the end.
#
# The end-to-end suite runs one test at a time (the service port is built
# into the executable) and leaves most of a core idle, so the i386 unit
# tests run beside it, one at a time, in their own Wine prefix, on their
# own display and in a network of their own: the window and installer they
# test reach for that same built-in port, where the suite's services
# listen. Their output is printed when they end. Where no network of their
# own can be made (it takes root), they run first, alone.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${LITE_BUILD_DIR:-$ROOT/build}"

PHASES=()
FAILED=()
# record_phase NAME SECONDS STATUS
record_phase() {
  PHASES+=("$(printf '%-44s %6ss  %s' "$1" "$2" \
    "$([ "$3" = 0 ] && echo passed || echo "FAILED ($3)")")")
  [ "$3" = 0 ] || FAILED+=("$1")
}
# run_phase NAME COMMAND...: runs and times one phase.
run_phase() {
  local name="$1" start status
  shift
  start=$(date +%s)
  echo "[test] === $name"
  "$@"
  status=$?
  record_phase "$name" "$(($(date +%s) - start))" "$status"
  return 0
}

SUITE_START=$(date +%s)
summary() {
  echo "[test] === phases"
  local line
  for line in "${PHASES[@]}"; do echo "[test] $line"; done
  echo "[test] $(printf '%-44s %6ss' "whole run" "$(($(date +%s) - SUITE_START))")"
}

run_phase "set-up and build" bash "$ROOT/scripts/setup.sh"
if [ "${#FAILED[@]}" != 0 ]; then
  summary
  exit 1
fi

# Measured on the test build: the release's compiler and linker flags, the
# release differing only in configured strings, keys and the test hooks.
echo "[test] executable size"
python3 "$ROOT/bench/size_report.py" "$BUILD_DIR/lite_installer.exe"

. "$ROOT/scripts/wine_env.sh"
. "$ROOT/scripts/display.sh"
lite_start_display
lite_wine_prepare

unit_tests() {
  local build_dir="$1"; shift
  ctest --test-dir "$build_dir" --output-on-failure "$@"
}
# Runs a command in a new network namespace whose only interface is a
# loopback of its own; the display is reached through its socket file,
# which a network namespace does not hide.
in_own_network() {
  unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
}
own_network_possible() {
  command -v unshare >/dev/null && command -v ip >/dev/null && in_own_network true 2>/dev/null
}
e2e_tests() {
  # Debian's interpreter: it is the one that sees python3-pytest. Without
  # a display set, the suite starts its own Xvfb: the unit tests read the
  # pixels of theirs.
  (cd "$ROOT" &&
    env -u DISPLAY LITE_BUILD_DIR="$1" /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e)
}

if lite_i386_emulated; then
  echo "[test] i386 code is emulated on this machine (qemu-i386 $(qemu-i386 --version | sed -n 's/.*version \([^ ]*\).*/\1/p')): time-outs stretch"
fi

if ! own_network_possible; then
  echo "[test] no network namespace can be made here: the unit tests run first, alone"
  run_phase "i386 unit tests" unit_tests "$BUILD_DIR" -j 2
  run_phase "i386 end-to-end tests" e2e_tests "$BUILD_DIR"
else
  # The unit tests in the background: their log, exit status and duration
  # land in files read once they end.
  UNIT_DIR="$(mktemp -d "${TMPDIR:-/tmp}/lite_unit_phase.XXXXXX")"
  UNIT_JOB=
  # The job is a process group of its own: ending it ends CTest and every
  # test program; Wine's server, which detaches, is ended through its socket.
  end_unit_job() {
    if [ -n "$UNIT_JOB" ] && kill -0 "$UNIT_JOB" 2>/dev/null; then
      kill -TERM -- "-$UNIT_JOB" 2>/dev/null
      sleep 1
      kill -KILL -- "-$UNIT_JOB" 2>/dev/null
      wineserver -k 2>/dev/null
    fi
    rm -rf "$UNIT_DIR"
    lite_stop_display
  }
  trap end_unit_job EXIT
  trap 'exit 130' INT TERM
  # Wine makes a program's sockets in its server, so the unit prefix's
  # server starts inside the namespace, and ends there: a server left
  # behind would keep later programs of the prefix off the network.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  set -m
  (
    start=$(date +%s)
    in_own_network bash -c '. "$0/scripts/wine_env.sh" && lite_wine_prepare
      ctest --test-dir "$1" --output-on-failure
      status=$?
      wineserver -k
      wineserver -w
      exit "$status"' "$ROOT" "$BUILD_DIR" > "$UNIT_DIR/log" 2>&1
    echo "$? $(($(date +%s) - start))" > "$UNIT_DIR/result"
  ) &
  UNIT_JOB=$!
  set +m
  echo "[test] === i386 unit tests (beside the end-to-end tests; output when they end)"
  run_phase "i386 end-to-end tests" e2e_tests "$BUILD_DIR"
  wait "$UNIT_JOB"
  UNIT_JOB=
  echo "[test] === i386 unit tests: output"
  cat "$UNIT_DIR/log"
  read -r unit_status unit_seconds < "$UNIT_DIR/result" || unit_status=1 unit_seconds=0
  record_phase "i386 unit tests (beside the end-to-end tests)" "$unit_seconds" "$unit_status"
fi
# The same sources built for x86-64 (LITE_SETUP_X64_BUILD=1 builds them):
# a second architecture's unit tests, on request.
if [ "${LITE_TEST_X64:-0}" = 1 ]; then
  run_phase "x86-64 unit tests" unit_tests "${LITE_X64_BUILD_DIR:-$ROOT/build-x64}" -j 2
fi

summary
if [ "${#FAILED[@]}" != 0 ]; then
  echo "[test] failed: ${FAILED[*]}"
  exit 1
fi
echo "[test] all phases passed"
