#!/usr/bin/env bash
# What the program costs a user: CPU used by the real program, its window shown
# on an X server, per second of wall time, and the time to its first window.
#
#   bench/capture_cpu.sh [-s SECONDS] [-r RUNS] [-c CASES] [BUILD_FOLDER ...]
#
# Each build folder holds a built program (src/app/noverascope) and device
# emulator (tools/device-emulator/noverascope-emulator); several folders are
# measured side by side in one run, case by case, so that old and new code see
# the same machine load. The folders may also come from NOVERASCOPE_BENCH_BUILD
# (separated by spaces). Without any, a release build in build/bench-cpu is
# configured and built first.
#
# Cases (RUNS runs each, default 3; the program is started afresh for each;
# -c takes a comma-separated choice of idle0,idle,live1,live4,start):
#   idle, no interface     nothing to connect to; the "not connected" warning
#                          is answered first, as a user would
#   idle, connected        the emulator with a sensor on channel 1
#   live, 1 channel        a sine on channel 1 at the fastest rate the
#                          "Sampling and Time Selection" dialog offers
#   live, 4 channels       sines on channels 1-4, the fastest rate offered then
#   start-up               time from starting the program to its first mapped
#                          window (with no interface: the warning box), over
#                          the same time for a bare Qt window
# The program is driven through its own window (xdotool clicks and keys). The
# CPU is the sum over the program's threads of /proc/PID/task/*/schedstat
# (nanoseconds on a CPU) over the wall time; the emulator is not counted.
# Without DISPLAY an Xvfb server (1600 x 1000) is started on a free display.
# A figure that cannot be measured is printed as such, with the reason.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds=5
runs=3
only="idle0,idle,live1,live4,start"
builds=()
while [ $# -gt 0 ]; do
    case "$1" in
    -s) seconds="$2"; shift 2 ;;
    -r) runs="$2"; shift 2 ;;
    -c) only="$2"; shift 2 ;;
    -h | --help) sed -n '2,30p' "$0"; exit 0 ;;
    *) builds+=("$(cd "$1" && pwd)"); shift ;;
    esac
done
if [ ${#builds[@]} -eq 0 ] && [ -n "${NOVERASCOPE_BENCH_BUILD:-}" ]; then
    for b in $NOVERASCOPE_BENCH_BUILD; do builds+=("$(cd "$b" && pwd)"); done
fi

work="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

die() {
    echo "capture_cpu.sh: $*" >&2
    exit 1
}

"$top/scripts/deps.sh" --x11
for tool in xdotool import; do
    command -v "$tool" >/dev/null || die "$tool is needed (scripts/deps.sh --x11 installs it)"
done

if [ ${#builds[@]} -eq 0 ]; then
    build="$top/build/bench-cpu"
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOVERASCOPE_SANITIZE=OFF \
        -DNOVERASCOPE_BUILD_TESTS=OFF >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; die "configuring $build failed"; }
    cmake --build "$build" --target noverascope noverascope-emulator --parallel 3 >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log"; die "building $build failed"; }
    builds=("$build")
fi
for b in "${builds[@]}"; do
    [ -x "$b/src/app/noverascope" ] || die "$b/src/app/noverascope is missing"
    [ -x "$b/tools/device-emulator/noverascope-emulator" ] || die "$b/tools/device-emulator/noverascope-emulator is missing"
done

# The helpers: a timer of the first mapped window and a bare Qt window.
tools="$top/build/bench-tools"
mkdir -p "$tools"
if [ ! -x "$tools/first_map" ] || [ "$top/bench/tools/first_map.c" -nt "$tools/first_map" ]; then
    cc -O2 -Wall -o "$tools/first_map" "$top/bench/tools/first_map.c" -lX11 || die "building first_map failed (libx11-dev?)"
fi
if [ ! -x "$tools/bare_window" ] || [ "$top/bench/tools/bare_window.cpp" -nt "$tools/bare_window" ]; then
    # shellcheck disable=SC2046
    c++ -O2 -fPIC -o "$tools/bare_window" "$top/bench/tools/bare_window.cpp" $(pkg-config --cflags --libs Qt6Widgets) ||
        die "building the bare Qt window failed"
fi

if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || die "no DISPLAY and no Xvfb"
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        pids+=($!)
        export DISPLAY=":$n"
        break
    done
    for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
    xdotool getdisplaygeometry >/dev/null 2>&1 || die "Xvfb did not start"
fi
export QT_QPA_PLATFORM=xcb

cpu_ns() { # CPU time of all threads of a process, in nanoseconds
    local t=0 a f
    for f in /proc/"$1"/task/*/schedstat; do
        read -r a _ <"$f" 2>/dev/null && t=$((t + a))
    done
    echo "$t"
}

now_ns() { date +%s%N; }

main_window() { # the program's main window, once shown
    xdotool search --onlyvisible --pid "$1" --name '^vKorin TKA$' 2>/dev/null | head -n 1
}

wait_for() { # wait_for TENTHS COMMAND...: until COMMAND prints something
    local n="$1" out
    shift
    for _ in $(seq 1 "$n"); do
        out="$("$@")"
        [ -n "$out" ] && { echo "$out"; return 0; }
        sleep 0.1
    done
    return 1
}

capturing() { # the caption band reads "(CAPTURING...)" in red
    local w="$1" n
    n="$(import -window "$w" -crop 600x40+0+0 -depth 8 txt:- 2>/dev/null | grep -ciE '#FF0000|#FE0000')"
    [ "${n:-0}" -gt 0 ] && echo yes
}

# Starts the emulator (sensors on the given channels, a sine on each) and the
# program; sets PROG and EMU. $1: build, $2: channels (0: no interface).
start_program() {
    local build="$1" channels="$2" dir="$work/run$RANDOM"
    mkdir -p "$dir/home" "$dir/rt"
    chmod 700 "$dir/rt"
    EMU=""
    if [ "$channels" -gt 0 ]; then
        local args=() ch
        for ch in $(seq 1 "$channels"); do args+=(--sensor "$ch:0:161" --wave "$ch:sine"); done
        "$build/tools/device-emulator/noverascope-emulator" --port-file "$dir/path" --link "$dir/port" "${args[@]}" \
            >"$dir/emulator.log" 2>&1 &
        EMU=$!
        pids+=("$EMU")
        for _ in $(seq 1 50); do [ -s "$dir/path" ] && break; sleep 0.1; done
    fi
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/rt" NOVERASCOPE_SERIAL_PORT="$dir/port" \
        "$build/src/app/noverascope" >"$dir/program.log" 2>&1 &
    PROG=$!
    pids+=("$PROG")
}

stop_program() {
    kill "$PROG" 2>/dev/null
    [ -n "$EMU" ] && kill "$EMU" 2>/dev/null
    wait "$PROG" 2>/dev/null
    [ -n "$EMU" ] && wait "$EMU" 2>/dev/null
    PROG="" EMU=""
}

# One run of a case; prints the share of one core in per cent, or "- reason".
run_case() {
    local build="$1" kind="$2" channels=0 w geo x y h
    case "$kind" in
    idle0) channels=0 ;;
    idle) channels=1 ;;
    live1) channels=1 ;;
    live4) channels=4 ;;
    esac
    start_program "$build" "$channels"
    if [ "$kind" = idle0 ]; then
        # The warning comes first; OK answers it.
        local box
        box="$(wait_for 150 xdotool search --onlyvisible --pid "$PROG" --name . 2>/dev/null)" ||
            { stop_program; echo "- no window"; return; }
        for _ in 1 2 3; do
            [ -n "$(main_window "$PROG")" ] && break
            box="$(xdotool search --onlyvisible --pid "$PROG" --name . 2>/dev/null | head -n 1)"
            [ -n "$box" ] && xdotool windowactivate --sync "$box" >/dev/null 2>&1
            xdotool key Return
            sleep 0.5
        done
    fi
    w="$(wait_for 150 main_window "$PROG")" || { stop_program; echo "- no main window"; return; }
    # Identification and the first paints settle.
    sleep 3
    if [ "$kind" = live1 ] || [ "$kind" = live4 ]; then
        eval "$(xdotool getwindowgeometry --shell "$w")"
        x="$X" y="$Y" h="$HEIGHT"
        # The capture toolbar is the upper of the two at the bottom: Start
        # first, the rate and time dialog third.
        local row=$((y + h - 72))
        xdotool mousemove $((x + 105)) "$row" click 1
        if ! wait_for 50 xdotool search --onlyvisible --name '^Sampling and Time Selection$' >/dev/null; then
            stop_program; echo "- the rate dialog did not open"; return
        fi
        # The rate list has the focus: its last entry is the fastest rate.
        xdotool key End
        sleep 0.3
        xdotool key Return
        sleep 0.5
        xdotool mousemove $((x + 23)) "$row" click 1
        if ! wait_for 50 capturing "$w" >/dev/null; then
            stop_program; echo "- the capture did not start"; return
        fi
        sleep 2
    fi
    local c0 t0 c1 t1
    c0="$(cpu_ns "$PROG")"
    t0="$(now_ns)"
    sleep "$seconds"
    c1="$(cpu_ns "$PROG")"
    t1="$(now_ns)"
    if [ "$kind" = live1 ] || [ "$kind" = live4 ]; then
        [ -n "$(capturing "$w")" ] || { stop_program; echo "- the capture stopped while measured"; return; }
        [ -n "${NOVERASCOPE_BENCH_SHOTS:-}" ] && import -window root "$NOVERASCOPE_BENCH_SHOTS/$(basename "$(dirname "$(dirname "$build")")")-$kind.png"
    fi
    kill -0 "$PROG" 2>/dev/null || { stop_program; echo "- the program ended"; return; }
    stop_program
    awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.2f\n", 100 * c / t }'
}

# min / median / max of the numbers given; a run that could not be measured
# is counted and its reason shown.
summary() {
    local unit="$1"
    shift
    local nums=() bad=""
    for v in "$@"; do
        case "$v" in
        -*) bad="${v#- }" ;;
        *) nums+=("$v") ;;
        esac
    done
    if [ ${#nums[@]} -eq 0 ]; then
        echo "not measured: $bad"
        return
    fi
    printf '%s\n' "${nums[@]}" | sort -g | awk -v unit="$unit" -v bad="$bad" '
        { a[NR] = $1 }
        END {
            med = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
            printf "%.2f / %.2f / %.2f %s", a[1], med, a[NR], unit
            if (bad != "") printf " (a run failed: %s)", bad
            printf "\n"
        }'
}

label() { # a short name for a build folder: the folder above build/<type>
    local b="$1"
    case "$b" in
    */build/*) b="${b%/build/*}" ;;
    esac
    basename "$b"
}

printf 'Display %s; load average before: %s\n' "$DISPLAY" "$(cut -d' ' -f1-3 /proc/loadavg)"
for b in "${builds[@]}"; do printf '  %-12s %s\n' "$(label "$b")" "$b"; done
printf '%s seconds per run, %s runs per case; min / median / max\n\n' "$seconds" "$runs"

declare -A result
cases=()
for c in idle0 idle live1 live4; do [[ ",$only," == *",$c,"* ]] && cases+=("$c"); done
declare -A title=([idle0]="idle, no interface" [idle]="idle, connected" [live1]="live, 1 channel, fastest rate"
    [live4]="live, 4 channels, fastest rate" [start0]="start-up, no interface" [start1]="start-up, connected")
declare -A goal=([idle0]="< 0.2 %" [idle]="< 0.2 %" [live1]="< 1 %" [live4]="< 1 %" [start0]="<= 1.3 x" [start1]="<= 1.3 x")

for c in "${cases[@]}"; do
    declare -A vals=()
    for r in $(seq 1 "$runs"); do
        # The builds take turns within each run, so they share the load.
        for b in "${builds[@]}"; do
            vals[$b]+="$(run_case "$b" "$c")"$'\n'
        done
    done
    for b in "${builds[@]}"; do
        mapfile -t arr < <(printf '%s' "${vals[$b]}")
        result["$c|$b"]="$(summary "% of a core" "${arr[@]}")"
    done
    unset vals
done

# Start-up: the program's first mapped window over a bare Qt window's, run by
# run (each program start is paired with a bare start just before it).
startup_case() {
    local b="$1" channels="$2" r bare prog ratios=() bares=() progs=() dir
    for r in $(seq 1 $((runs + 2))); do
        bare="$("$tools/first_map" 10000 "$tools/bare_window" 2>/dev/null | awk '/^map/ { print $2 }')"
        dir="$work/start$RANDOM"
        mkdir -p "$dir/home" "$dir/rt"
        chmod 700 "$dir/rt"
        EMU=""
        if [ "$channels" -gt 0 ]; then
            "$b/tools/device-emulator/noverascope-emulator" --port-file "$dir/path" --link "$dir/port" --sensor 1:0:161 \
                >"$dir/emulator.log" 2>&1 &
            EMU=$!
            pids+=("$EMU")
            for _ in $(seq 1 50); do [ -s "$dir/path" ] && break; sleep 0.1; done
        fi
        prog="$(HOME="$dir/home" XDG_RUNTIME_DIR="$dir/rt" NOVERASCOPE_SERIAL_PORT="$dir/port" \
            "$tools/first_map" 10000 "$b/src/app/noverascope" 2>/dev/null | awk '/^map/ { print $2 }')"
        [ -n "$EMU" ] && { kill "$EMU" 2>/dev/null; wait "$EMU" 2>/dev/null; }
        # The first start of each kind warms the file caches: not counted.
        [ "$r" -le 2 ] && continue
        if [ -n "$bare" ] && [ -n "$prog" ]; then
            bares+=("$bare")
            progs+=("$prog")
            ratios+=("$(awk -v p="$prog" -v q="$bare" 'BEGIN { printf "%.2f", p / q }')")
        else
            ratios+=("- no window within 10 s")
        fi
    done
    echo "$(summary x "${ratios[@]}")  [program $(summary ms "${progs[@]}" | sed 's/ (.*//'), bare Qt $(summary ms "${bares[@]}" | sed 's/ (.*//')]"
}
starts=()
if [[ ",$only," == *",start,"* ]]; then
    starts=(start0 start1)
    for b in "${builds[@]}"; do
        result["start0|$b"]="$(startup_case "$b" 0)"
        result["start1|$b"]="$(startup_case "$b" 1)"
    done
fi

printf '%-32s %-9s' "figure" "goal"
for b in "${builds[@]}"; do printf ' | %-44s' "$(label "$b")"; done
printf '\n'
for c in "${cases[@]}" "${starts[@]}"; do
    printf '%-32s %-9s' "${title[$c]}" "${goal[$c]}"
    for b in "${builds[@]}"; do printf ' | %-44s' "${result[$c|$b]}"; done
    printf '\n'
done
printf '\nLoad average after: %s (%s cores)\n' "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)"
