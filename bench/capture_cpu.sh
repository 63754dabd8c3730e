#!/usr/bin/env bash
# CPU used by the program per second of wall time against the device
# emulator: idle and connected, a live capture at 32,000 samples/s on one
# channel, and one at 4,000 samples/s on four channels; also idle without an
# interface. Builds an optimised test binary without sanitizers and runs its
# disabled measurement cases. A failed configuration, build or run ends the
# script with its output and a non-zero status.
#   bench/capture_cpu.sh [seconds per case, default 5]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${NOVERASCOPE_BENCH_BUILD:-$top/build/bench-cpu}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

fail() {
    echo "capture_cpu.sh: $1 failed:" >&2
    tail -n 60 "$log" >&2
    exit 1
}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOVERASCOPE_SANITIZE=OFF >"$log" 2>&1 ||
    fail "configuring $build"
cmake --build "$build" --target test_e2e noverascope-emulator --parallel 3 >"$log" 2>&1 ||
    fail "building test_e2e and the emulator in $build"
NOVERASCOPE_CPU_SECONDS="${1:-5}" QT_QPA_PLATFORM=offscreen \
    "$build/tests/test_e2e" --gtest_also_run_disabled_tests --gtest_filter='Cpu/CaptureCpu.*' >"$log" 2>&1 ||
    fail "the measurement run"
grep '^CPU ' "$log" || fail "the measurement run (it printed no figure)"
