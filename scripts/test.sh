#!/usr/bin/env bash
# Sets everything up (see setup.sh), then runs the whole test suite: the
# unit tests under Wine through CTest and the end-to-end tests with pytest.
# Every phase runs even when an earlier one failed, so that one run shows
# all failures; the exit status is non-zero if any phase failed, and the
# phases' durations are printed at the end.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${LITE_BUILD_DIR:-$ROOT/build}"

PHASES=()
FAILED=()
# run_phase NAME COMMAND...: runs and times one phase.
run_phase() {
  local name="$1" start status
  shift
  start=$(date +%s)
  echo "[test] === $name"
  "$@"
  status=$?
  PHASES+=("$(printf '%-44s %6ss  %s' "$name" "$(($(date +%s) - start))" \
    "$([ "$status" = 0 ] && echo passed || echo "FAILED ($status)")")")
  [ "$status" = 0 ] || FAILED+=("$name")
  return 0
}

summary() {
  echo "[test] === phases"
  local line
  for line in "${PHASES[@]}"; do echo "[test] $line"; done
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
  ctest --test-dir "$build_dir" --output-on-failure -j 2 "$@"
}
e2e_tests() {
  # Debian's interpreter: it is the one that sees python3-pytest.
  (cd "$ROOT" &&
    LITE_BUILD_DIR="$1" /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e)
}

if lite_i386_emulated; then
  echo "[test] i386 code is emulated on this machine (qemu-i386 $(qemu-i386 --version | sed -n 's/.*version \([^ ]*\).*/\1/p')): time-outs stretch"
fi
run_phase "i386 unit tests" unit_tests "$BUILD_DIR"
run_phase "i386 end-to-end tests" e2e_tests "$BUILD_DIR"
# The same sources built for x86-64 (LITE_SETUP_X64_BUILD=1 builds them):
# a second architecture's unit tests, on request.
if [ "${LITE_TEST_X64:-0}" = 1 ]; then
  run_phase "x86-64 unit tests" unit_tests "${LITE_X64_BUILD_DIR:-$ROOT/build-x64}"
fi

summary
if [ "${#FAILED[@]}" != 0 ]; then
  echo "[test] failed: ${FAILED[*]}"
  exit 1
fi
echo "[test] all phases passed"
