#!/usr/bin/env bash
# What the program costs a user: CPU used by the real program, its window shown
# on an X server, per second of wall time, and the time to its first window.
#
#   bench/capture_cpu.sh [-s SECONDS] [-r RUNS] [-c CASES] [-o SECONDS] [BUILD_FOLDER ...]
#
# Each build folder holds a built program (src/app/noverascope) and device
# emulator (tools/device-emulator/noverascope-emulator); several folders are
# measured side by side in one run, case by case, so that old and new code see
# the same machine load. The folders may also come from NOVERASCOPE_BENCH_BUILD
# (separated by spaces). Without any, a release build in build/bench-cpu is
# configured and built first.
#
# Cases (RUNS runs each, default 3; the program is started afresh for each;
# -c takes a comma-separated choice of idle0,idle,live1,live4,start,stall):
#   idle, no interface     nothing to connect to; the "not connected" warning
#                          is answered first, as a user would
#   idle, connected        the emulator with a sensor on channel 1
#   live, 1 channel        a sine on channel 1 at the fastest rate the
#                          "Sampling and Time Selection" dialog offers; its
#                          period (137 samples) divides no block the program
#                          draws at a time, so the trace and the read-out
#                          change at every frame (checked after the run)
#   live, 4 channels       sines on channels 1-4, the fastest rate offered then
#   start-up               time from starting the program to its first mapped
#                          window (with no interface: the warning box), over
#                          the same time for a bare Qt window
#   GUI stalls (stall)     with the emulator's sensors on channels 1-4, a full
#                          capture file (4 x 12,000,000 samples, written by the
#                          program's own writer: bench/tools/full_capture.cpp)
#                          is opened through File Open (Ctrl+O, its path typed,
#                          Return); once the load is over, Start is clicked
#                          over the full store the file left. The load time
#                          runs from Return until the load is over: the dialog
#                          gone, the load shown (the busy cursor, or a change
#                          of the window), the view's cursor no longer the
#                          busy one (a long load shows it, and its progress
#                          under the time axis, until its end; the pointer
#                          rests over the view, and bench/tools/cursor_image.c
#                          reads the cursor shown) and the GUI thread waiting
#                          in its event loop (a load on the GUI thread shows
#                          no cursor but keeps the thread busy). Each stall
#                          figure is the longest stretch in which the
#                          program's GUI thread did not answer: from Return
#                          until the load is over, and 1 s more (at most -o
#                          SECONDS, default 30), and from the click on Start
#                          until the caption shows the capture running. The
#                          file is read from the page cache (it was just
#                          written). The stretch is measured by
#                          bench/tools/gui_stall.c, which samples the thread
#                          every 1 ms (/proc/PID/task/PID/stat, syscall and
#                          schedstat): busy while it runs or waits for a CPU
#                          or a disk, or sleeps anywhere but in its event
#                          loop's poll. While a stall is measured the window
#                          is read without grabbing the X server
#                          (bench/tools/window_pixels.c): import's grab would
#                          hold the program's paints up and count as its own.
# The program is driven through its own window (xdotool clicks and keys). The
# CPU is the sum over the program's threads of /proc/PID/task/*/schedstat
# (nanoseconds on a CPU) over the wall time; the emulator is not counted.
# Without DISPLAY an Xvfb server (1600 x 1000) is started on a free display.
# A figure that cannot be measured is printed as such, with the reason.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds=5
runs=3
only="idle0,idle,live1,live4,start,stall"
stall_open=30
builds=()
while [ $# -gt 0 ]; do
    case "$1" in
    -s) seconds="$2"; shift 2 ;;
    -r) runs="$2"; shift 2 ;;
    -c) only="$2"; shift 2 ;;
    -o) stall_open="$2"; shift 2 ;;
    -h | --help) sed -n '2,/^set -uo/p' "$0" | sed '$d'; exit 0 ;;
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

if [ ! -x "$tools/gui_stall" ] || [ "$top/bench/tools/gui_stall.c" -nt "$tools/gui_stall" ]; then
    cc -O2 -Wall -o "$tools/gui_stall" "$top/bench/tools/gui_stall.c" || die "building gui_stall failed"
fi
# The cursor the server shows (a long load shows the busy one over the view).
if [ ! -x "$tools/cursor_image" ] || [ "$top/bench/tools/cursor_image.c" -nt "$tools/cursor_image" ]; then
    cc -O2 -Wall -o "$tools/cursor_image" "$top/bench/tools/cursor_image.c" -lXfixes -lX11 ||
        die "building cursor_image failed (libxfixes-dev?)"
fi
# The window's pixels without a grab of the X server (import grabs it, and
# the program's paints wait for the server meanwhile).
if [ ! -x "$tools/window_pixels" ] || [ "$top/bench/tools/window_pixels.c" -nt "$tools/window_pixels" ]; then
    cc -O2 -Wall -o "$tools/window_pixels" "$top/bench/tools/window_pixels.c" -lX11 ||
        die "building window_pixels failed (libx11-dev?)"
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

# The program's visible top-level windows. xdotool joins --pid and --name
# with OR unless --all is given: without it any window of any program with a
# name would do.
program_windows() {
    xdotool search --all --onlyvisible --pid "$1" --name '.' 2>/dev/null
}

main_window() { # the program's main window, once shown
    # A message box may carry the program's title too; the main window is
    # what a dialog never is: at least 640 x 480.
    local w WIDTH HEIGHT
    for w in $(xdotool search --all --onlyvisible --pid "$1" --name '^vKorin TKA$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
        [ "${WIDTH:-0}" -ge 640 ] && [ "${HEIGHT:-0}" -ge 480 ] && { echo "$w"; return; }
    done
}

# Answers every window of the program but its main window with Return (OK,
# or the default button), as a user would, until only the main window is
# left; fails when that does not happen within about 5 s.
answer_boxes() {
    local w m box
    for _ in $(seq 1 10); do
        m="$(main_window "$1")"
        box=""
        for w in $(program_windows "$1"); do [ "$w" != "$m" ] && box="$w"; done
        [ -n "$m" ] && [ -z "$box" ] && { release_key Return; return 0; }
        if [ -n "$box" ]; then
            xdotool windowactivate --sync "$box" >/dev/null 2>&1 || xdotool windowfocus --sync "$box" >/dev/null 2>&1
            xdotool key --window "$box" Return 2>/dev/null || xdotool key Return
            release_key Return
        fi
        sleep 0.5
    done
    return 1
}

# A key that closes a window as it goes down (Return, Escape) stays down in
# the X server when xdotool's release finds the window gone: the server then
# repeats it into the main window 25 times a second, and each repeat is a
# key press the program handles (and repaints for) while it is measured.
release_key() { xdotool keyup "$1" 2>/dev/null; }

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
    n="$("$tools/window_pixels" --count FF0000,FE0000 "$w" 0 0 600 40 2>/dev/null)"
    [ "${n:-0}" -gt 0 ] && echo yes
}

# The sine's period in samples. It divides no block the program draws at a
# time (a fifth of a second: 3,200 or 6,400 samples at the fastest rates), so
# each frame of a live capture shows a new picture and a new read-out; a
# period of 100 samples showed the same picture at every frame, and the
# program, which sends only what changed, had nothing to draw.
period=137

# Whether the trace and the read-outs changed from frame to frame (a frame
# comes every 0.2 s): three looks at the plot below the read-outs and at the
# read-outs' line, 0.3 s apart. Prints why not and fails when either stayed.
frames_change() {
    local w="$1" WIDTH HEIGHT i plot=() text=()
    eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^(WIDTH|HEIGHT)=')"
    for i in 1 2 3; do
        plot+=("$("$tools/window_pixels" "$w" 90 100 $((WIDTH - 110)) $((HEIGHT - 260)) | md5sum)")
        text+=("$("$tools/window_pixels" "$w" 90 35 $((WIDTH - 180)) 60 | md5sum)")
        sleep 0.3
    done
    for i in 1 2; do
        [ "${plot[i - 1]}" != "${plot[i]}" ] || { echo "the trace did not change between frames"; return 1; }
        [ "${text[i - 1]}" != "${text[i]}" ] || { echo "the read-out did not change between frames"; return 1; }
    done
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
        for ch in $(seq 1 "$channels"); do args+=(--sensor "$ch:0:161" --wave "$ch:sine:1000:$period"); done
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
        # The "not connected" warning comes first; OK answers it.
        wait_for 150 program_windows "$PROG" >/dev/null || { stop_program; echo "- no window"; return; }
        answer_boxes "$PROG" || { stop_program; echo "- the warning stayed open"; return; }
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
        # Under load the program may still be identifying the sensors when
        # the first click comes; a user clicks again.
        local tries opened=""
        for tries in 1 2 3 4 5; do
            xdotool mousemove $((x + 105)) "$row" click 1
            if wait_for 30 xdotool search --all --onlyvisible --pid "$PROG" --name '^Sampling and Time Selection$' >/dev/null; then
                opened=yes; break
            fi
        done
        [ -n "$opened" ] || { stop_program; echo "- the rate dialog did not open"; return; }
        # The rate list has the focus: its last entry is the fastest rate.
        xdotool key End
        sleep 0.3
        xdotool key Return
        release_key Return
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
        local why
        why="$(frames_change "$w")" || { stop_program; echo "- $why"; return; }
        # Two pictures a frame or two apart, to see the trace move.
        if [ -n "${NOVERASCOPE_BENCH_SHOTS:-}" ]; then
            import -window root "$NOVERASCOPE_BENCH_SHOTS/$(label "$build")-$kind-a.png"
            import -window root "$NOVERASCOPE_BENCH_SHOTS/$(label "$build")-$kind-b.png"
        fi
    fi
    kill -0 "$PROG" 2>/dev/null || { stop_program; echo "- the program ended"; return; }
    # Measured with the main window shown and nothing over it.
    [ "$(program_windows "$PROG" | wc -l)" -eq 1 ] || { stop_program; echo "- a box was open while measured"; return; }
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

printf 'Display %s; load before: %s\n' "$DISPLAY" "$(uptime)"
for b in "${builds[@]}"; do printf '  %-12s %s\n' "$(label "$b")" "$b"; done
printf '%s seconds per run, %s runs per case; min / median / max; load: the 1-minute average as the case began - ended\n\n' "$seconds" "$runs"

declare -A result
cases=()
for c in idle0 idle live1 live4; do [[ ",$only," == *",$c,"* ]] && cases+=("$c"); done
declare -A title=([idle0]="idle, no interface" [idle]="idle, connected" [live1]="live, 1 channel, fastest rate"
    [live4]="live, 4 channels, fastest rate" [start0]="start-up, no interface" [start1]="start-up, connected")
declare -A goal=([idle0]="< 0.2 %" [idle]="< 0.2 %" [live1]="< 1 %" [live4]="< 1 %" [start0]="<= 1.3 x" [start1]="<= 1.3 x")

# The machine's load (1-minute average) as a case starts and ends.
load_now() { cut -d' ' -f1 /proc/loadavg; }
declare -A loads

for c in "${cases[@]}"; do
    l0="$(load_now)"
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
    loads[$c]="$l0 - $(load_now)"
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
    l0="$(load_now)"
    for b in "${builds[@]}"; do
        result["start0|$b"]="$(startup_case "$b" 0)"
    done
    loads[start0]="$l0 - $(load_now)"
    l0="$(load_now)"
    for b in "${builds[@]}"; do
        result["start1|$b"]="$(startup_case "$b" 1)"
    done
    loads[start1]="$l0 - $(load_now)"
fi

# The full capture file of the stall figures, written once per run of the
# script by the program's own writer (nv_full_capture, built with the
# benchmarks: from a build folder given, else in build/bench).
full_file() {
    local b gen=""
    [ -s "$work/full.tka" ] && { echo "$work/full.tka"; return 0; }
    for b in "${builds[@]}"; do
        [ -x "$b/bench/nv_full_capture" ] && { gen="$b/bench/nv_full_capture"; break; }
    done
    if [ -z "$gen" ]; then
        local bb="$top/build/bench"
        cmake -S "$top" -B "$bb" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/gen.log" 2>&1 &&
            cmake --build "$bb" --parallel 3 --target nv_full_capture >>"$work/gen.log" 2>&1 || return 1
        gen="$bb/bench/nv_full_capture"
    fi
    "$gen" "$work/full.tka" >"$work/gen.log" 2>&1 || return 1
    echo "$work/full.tka"
}

# A picture of the window's plot, to see that a load changed it.
window_sum() { "$tools/window_pixels" "$1" 2>/dev/null | md5sum | cut -c1-32; }

# One run of the stall figures; prints "OPEN_MS START_MS LOAD_MS" ("-" for a
# figure that failed, with the reason after a "#").
stall_run() {
    local build="$1" file="$2" w before out open="-" start="-" load="-" why="" gs x X Y WIDTH HEIGHT
    local idle_cursor t_return t_loaded
    start_program "$build" 4
    w="$(wait_for 150 main_window "$PROG")" || { stop_program; echo "- - - # no main window"; return; }
    answer_boxes "$PROG" >/dev/null
    sleep 3
    # The pointer rests over the view, where a long load shows the busy
    # cursor until its end; the cursor shown there now is the idle one.
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 1
    idle_cursor="$("$tools/cursor_image")"
    [ -n "$idle_cursor" ] || { stop_program; echo "- - - # the cursor could not be read"; return; }
    before="$(window_sum "$w")"
    # File Open: Ctrl+O, the path into the dialog's name box, Return.
    xdotool windowfocus --sync "$w" >/dev/null 2>&1
    xdotool key --window "$w" ctrl+o 2>/dev/null
    local dlg=""
    for _ in $(seq 1 50); do
        for x in $(program_windows "$PROG"); do [ "$x" != "$w" ] && dlg="$x"; done
        [ -n "$dlg" ] && break
        sleep 0.1
    done
    [ -n "$dlg" ] || { stop_program; echo "- - - # the open dialog did not appear"; return; }
    sleep 0.5
    xdotool windowfocus --sync "$dlg" >/dev/null 2>&1
    xdotool key --window "$dlg" ctrl+a 2>/dev/null
    xdotool type --window "$dlg" --delay 5 "$file" 2>/dev/null
    sleep 0.5
    # The name box's completer may show its list (a window without a name)
    # and take a Return: then Escape closes the list and Return is pressed
    # again, measured afresh.
    local try
    for try in 1 2 3 4; do
        if [ -n "$(xdotool search --all --onlyvisible --pid "$PROG" --name '^$' 2>/dev/null)" ]; then
            xdotool key --window "$dlg" Escape 2>/dev/null
            release_key Escape
            sleep 0.3
        fi
        "$tools/gui_stall" "$PROG" $((stall_open * 1000)) >"$work/stall-open" 2>&1 &
        gs=$!
        sleep 0.05
        t_return="$(now_ns)"
        t_loaded=""
        xdotool key --window "$dlg" Return 2>/dev/null
        release_key Return
        # Until the load is over, and 1 s more for the paints of the loaded
        # graph. It is over once the dialog is gone, the view shows its idle
        # cursor again (a long load shows the busy one, with its progress
        # under the time axis, until its end) and the GUI thread waits in its
        # event loop (a load on the GUI thread shows no cursor, but keeps the
        # thread busy until its end), at two looks in a row, and once the
        # load has shown: the busy cursor seen, or the window changed.
        local ok=0 shown=""
        while kill -0 "$gs" 2>/dev/null; do
            sleep 0.1
            if [ "$(program_windows "$PROG" | grep -cx "$dlg")" -ne 0 ]; then
                ok=0
            elif [ "$("$tools/cursor_image")" != "$idle_cursor" ]; then
                ok=0 shown=yes
            elif "$tools/gui_stall" --waiting "$PROG"; then
                [ -z "$shown" ] && [ "$(window_sum "$w")" != "$before" ] && shown=yes
                [ -n "$shown" ] && ok=$((ok + 1))
            else
                ok=0
            fi
            [ "$ok" -eq 0 ] && t_loaded=""
            [ "$ok" -eq 1 ] && t_loaded="$(now_ns)"
            if [ "$ok" -ge 2 ]; then
                sleep 1
                kill -TERM "$gs" 2>/dev/null
                break
            fi
        done
        wait "$gs"
        # The dialog still open: the Return was not taken.
        [ "$(program_windows "$PROG" | grep -cx "$dlg")" -eq 0 ] && break
    done
    out="$(cat "$work/stall-open")"
    if [ "$(program_windows "$PROG" | wc -l)" -ne 1 ]; then
        why="the file did not load alone (a window stayed open)"
    elif [ -z "$t_loaded" ]; then
        why="the load did not show or end within $stall_open s"
    else
        open="$(awk '/^stall/ { print $2 }' <<<"$out")"
        load=$(((t_loaded - t_return) / 1000000))
    fi
    [ -n "$why" ] && [ -n "${NOVERASCOPE_BENCH_SHOTS:-}" ] &&
        import -window root "$NOVERASCOPE_BENCH_SHOTS/$(label "$build")-open-failed.png"
    if [ -z "$why" ]; then
        # Start, on the capture toolbar, over the full store, once the load
        # is over.
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$w")"
        "$tools/gui_stall" "$PROG" 30000 >"$work/stall-start" 2>&1 &
        gs=$!
        sleep 0.05
        xdotool mousemove $((X + 23)) $((Y + HEIGHT - 72)) click 1
        if wait_for 200 capturing "$w" >/dev/null; then
            kill -TERM "$gs" 2>/dev/null
            wait "$gs"
            start="$(awk '/^stall/ { print $2 }' "$work/stall-start")"
        else
            kill -TERM "$gs" 2>/dev/null
            wait "$gs"
            why="the capture did not start"
        fi
    fi
    stop_program
    echo "${open:--} ${start:--} ${load:--}${why:+ # $why}"
}

stalls=()
if [[ ",$only," == *",stall,"* ]]; then
    stalls=(sload sopen sstart)
    title[sload]="open a full 4 x 12 M capture: load time"
    goal[sload]="-"
    title[sopen]="open a full 4 x 12 M capture: GUI stall"
    title[sstart]="Start after a full store: GUI stall"
    goal[sopen]="-"
    goal[sstart]="<= 16 ms"
    if f="$(full_file)"; then
        l0="$(load_now)"
        declare -A sopen=() sstart=() sload=()
        for r in $(seq 1 "$runs"); do
            for b in "${builds[@]}"; do
                line="$(stall_run "$b" "$f")"
                read -r o s_ l_ _ <<<"${line%%#*}"
                reason=""
                [[ "$line" == *"#"* ]] && reason="- ${line#*# }"
                sopen[$b]+="$([ "$o" != "-" ] && echo "$o" || echo "${reason:-- not measured}")"$'\n'
                sstart[$b]+="$([ "$s_" != "-" ] && echo "$s_" || echo "${reason:-- not measured}")"$'\n'
                sload[$b]+="$([ "$l_" != "-" ] && echo "$l_" || echo "${reason:-- not measured}")"$'\n'
            done
        done
        for b in "${builds[@]}"; do
            mapfile -t arr < <(printf '%s' "${sopen[$b]}")
            result["sopen|$b"]="$(summary ms "${arr[@]}")"
            mapfile -t arr < <(printf '%s' "${sstart[$b]}")
            result["sstart|$b"]="$(summary ms "${arr[@]}")"
            mapfile -t arr < <(printf '%s' "${sload[$b]}")
            result["sload|$b"]="$(summary ms "${arr[@]}")"
        done
        loads[sload]="$l0 - $(load_now)"
        loads[sopen]="${loads[sload]}" loads[sstart]="${loads[sload]}"
    else
        for b in "${builds[@]}"; do
            result["sopen|$b"]="not measured: the full capture file could not be written"
            result["sstart|$b"]="${result[sopen|$b]}"
            result["sload|$b"]="${result[sopen|$b]}"
        done
    fi
fi

printf '%-40s %-9s' "figure" "goal"
for b in "${builds[@]}"; do printf ' | %-44s' "$(label "$b")"; done
printf ' | load\n'
for c in "${cases[@]}" "${starts[@]}" "${stalls[@]}"; do
    printf '%-40s %-9s' "${title[$c]}" "${goal[$c]}"
    for b in "${builds[@]}"; do printf ' | %-44s' "${result[$c|$b]}"; done
    printf ' | %s\n' "${loads[$c]:-}"
done
printf '\nLoad after: %s (%s cores)\n' "$(uptime)" "$(nproc)"
