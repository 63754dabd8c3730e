#!/usr/bin/env bash
# What opening a full capture costs a user: the real program with its window
# on an X server opens a file through Ctrl+O and the open dialog, and the GUI
# thread is watched every ms (bench/tools/busy_poll.c): the longest time it
# stayed busy without a break (the window does not answer meanwhile) and the
# time from pressing Return in the dialog to the end of the load's work.
#
#   bench/open_stall.sh [-r RUNS] FILE BUILD_FOLDER ...
#
# Each run opens the file twice in one program: first into the fresh store,
# then again over the first load. Build folders are measured side by side,
# run by run. The device emulator is the interface (no warning box first).
# A full file is written by noverascope-make-full-capture (bench/tools).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs=3
[ "${1:-}" = -r ] && { runs="$2"; shift 2; }
file="$(readlink -f "$1")"
shift
builds=("$@")
work="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
cc -O2 -Wall -o "$work/busy_poll" "$top/bench/tools/busy_poll.c" || exit 1

main_window() { xdotool search --onlyvisible --pid "$1" --name '^vKorin TKA$' 2>/dev/null | head -n 1; }
wait_for() {
    local n="$1" out
    shift
    for _ in $(seq 1 "$n"); do
        out="$("$@")"
        [ -n "$out" ] && { echo "$out"; return 0; }
        sleep 0.1
    done
    return 1
}

open_once() { # open_once PID WINDOW: prints "longest end busy" in ms
    local prog="$1" w="$2" dlg
    xdotool windowactivate --sync "$w" >/dev/null 2>&1
    xdotool key --window "$w" ctrl+o
    dlg="$(wait_for 100 xdotool search --onlyvisible --pid "$prog" --name 'Open' 2>/dev/null)" || { echo "- no dialog"; return; }
    dlg="$(echo "$dlg" | head -n 1)"
    xdotool windowactivate --sync "$dlg" >/dev/null 2>&1
    sleep 0.5
    xdotool type --delay 5 "$file"
    sleep 0.5
    "$work/busy_poll" "$prog" "$prog" 1500 60000 >"$work/poll" &
    local poll=$!
    sleep 0.05
    xdotool key Return
    wait "$poll"
    cat "$work/poll"
}

for run in $(seq 1 "$runs"); do
    for b in "${builds[@]}"; do
        dir="$work/run$run-$RANDOM"
        mkdir -p "$dir/home" "$dir/rt"
        chmod 700 "$dir/rt"
        "$b/tools/device-emulator/noverascope-emulator" --port-file "$dir/path" --link "$dir/port" \
            --sensor 1:0:161 >"$dir/emulator.log" 2>&1 &
        emu=$!
        pids+=("$emu")
        for _ in $(seq 1 50); do [ -s "$dir/path" ] && break; sleep 0.1; done
        HOME="$dir/home" XDG_RUNTIME_DIR="$dir/rt" NOVERASCOPE_SERIAL_PORT="$dir/port" \
            "$b/src/app/noverascope" >"$dir/program.log" 2>&1 &
        prog=$!
        pids+=("$prog")
        w="$(wait_for 150 main_window "$prog")" || { echo "$b: no main window"; kill "$prog" "$emu"; continue; }
        sleep 3
        first="$(open_once "$prog" "$w")"
        sleep 1
        second="$(open_once "$prog" "$w")"
        echo "run $run $(basename "$(dirname "$b")")/$(basename "$b") first: $first second: $second load: $(cut -d' ' -f1-3 /proc/loadavg)"
        kill "$prog" "$emu" 2>/dev/null
        wait "$prog" "$emu" 2>/dev/null
    done
done
