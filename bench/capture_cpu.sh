#!/usr/bin/env bash
# CPU used by the program per second of wall time against the device
# emulator: idle and connected, a live capture at 32,000 samples/s on one
# channel, and one at 4,000 samples/s on four channels; also idle without an
# interface. Builds an optimised test binary without sanitizers and runs its
# disabled measurement cases.
#   bench/capture_cpu.sh [seconds per case, default 5]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${NOVERASCOPE_BENCH_BUILD:-$top/build/bench-cpu}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target test_e2e noverascope-emulator --parallel 3 >/dev/null
NOVERASCOPE_CPU_SECONDS="${1:-5}" QT_QPA_PLATFORM=offscreen \
    "$build/tests/test_e2e" --gtest_also_run_disabled_tests --gtest_filter='Cpu/CaptureCpu.*' 2>/dev/null |
    grep '^CPU '
