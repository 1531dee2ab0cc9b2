#!/usr/bin/env bash
# What Qantrel costs while nobody touches it, beside the smallest JUCE program with a window,
# measured in one run on one virtual display with the pointer outside every window:
#   1. the JUCE hello-world window (bench/app/HelloWindow.cpp),
#   2. Qantrel with its window shown,
#   3. the same Qantrel after its window was closed to the menu-bar icon,
#   4. the hello-world program with no window and one timer a second (--tray): the floor of any
#      JUCE 7.0.5 program that keeps a timer, since JUCE's timer thread wakes every 100 ms.
# Each figure is the process's CPU time (user + system clock ticks from /proc/<pid>/stat) over
# the same quiet stretch, also as a share of one core. A fresh HOME keeps the measurement away
# from real settings. Goals: shown at most 1.2 x the hello-world window; hidden at most 0.1 %.
#   tools/idle-cpu.sh [build-folder] [seconds]      (builds the helpers it needs)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
seconds="${2:-60}"

if [[ "${IDLE_CPU_INNER:-}" != 1 ]]; then
    cmake --build "$build" --target Qantrel hello_window close_window > /dev/null
    export IDLE_CPU_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" bash "$0" "$build" "$seconds"
fi

app="$build/app/Qantrel"
hello="$build/bench/helpers/hello_window"
close="$build/bench/helpers/close_window"
hz=$(getconf CLK_TCK)
home=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$home"' EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The largest visible window named $1 (the menu-bar icon, where there is one, is small).
window_of() {
    local best="" area=0 id w h
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        w=$WIDTH h=$HEIGHT
        if (( w * h > area )); then area=$((w * h)); best=$id; fi
    done
    echo "$best"
}

wait_for_window() {
    for _ in $(seq 100); do
        [[ -n "$(window_of "$1")" ]] && return 0
        sleep 0.1
    done
    echo "idle-cpu.sh: no window named $1" >&2
    exit 1
}

# measure <label> <pid>: clock ticks over the quiet stretch
measure() {
    local t0 t1
    t0=$(ticks "$2")
    sleep "$seconds"
    t1=$(ticks "$2")
    echo $((t1 - t0))
}

report() {
    awk -v label="$1" -v t="$2" -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%-26s %5d ticks in %d s = %6.3f %% of a core\n", label, t, s, 100 * t / hz / s }'
}

xdotool mousemove 1 1 # outside every window, and it stays there
"$close" --prepare   # the close request's atoms exist before the programs start (-noreset keeps them)

HOME="$home" "$hello" > /dev/null 2>&1 &
pids+=($!)
hello_pid=$!
wait_for_window Hello
sleep 3
hello_ticks=$(measure hello "$hello_pid")
kill "$hello_pid"

HOME="$home" "$app" > /dev/null 2>&1 &
pids+=($!)
app_pid=$!
wait_for_window Qantrel
sleep 5 # start-up, the first records and the window's first motion
shown_ticks=$(measure shown "$app_pid")

"$close" "$(window_of Qantrel)"
for _ in $(seq 50); do
    [[ -z "$(window_of Qantrel)" ]] && break
    sleep 0.1
done
[[ -z "$(window_of Qantrel)" ]] || { echo "idle-cpu.sh: the window did not close" >&2; exit 1; }
kill -0 "$app_pid" || { echo "idle-cpu.sh: Qantrel ended instead of hiding" >&2; exit 1; }
sleep 2
hidden_ticks=$(measure hidden "$app_pid")
kill "$app_pid"

HOME="$home" "$hello" --tray > /dev/null 2>&1 &
pids+=($!)
floor_pid=$!
sleep 3
floor_ticks=$(measure floor "$floor_pid")

echo "idle CPU, pointer outside, $seconds s each (clock ticks of $((1000 / hz)) ms):"
report "JUCE hello-world window" "$hello_ticks"
report "Qantrel shown" "$shown_ticks"
report "Qantrel hidden to the tray" "$hidden_ticks"
report "JUCE, no window, one timer" "$floor_ticks"
awk -v h="$hello_ticks" -v s="$shown_ticks" \
    'BEGIN { if (h > 0) printf "shown / hello-world: %.2f (goal: at most 1.2)\n", s / h }'
awk -v t="$hidden_ticks" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "hidden: %.3f %% of a core (goal: at most 0.1 %%)\n", 100 * t / hz / s }'
