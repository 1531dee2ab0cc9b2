#!/usr/bin/env bash
# Measures what Qantrel costs while nobody touches it: the real program on a virtual display,
# its process CPU time (user + system, from /proc/<pid>/stat) over a quiet stretch, as a share
# of one core. A fresh HOME keeps the measurement away from real settings and from another
# running instance.
#   tools/idle-cpu.sh [build-folder-or-program] [seconds]
set -euo pipefail

target="${1:-build}"
app="$target"
[[ -d "$target" ]] && app="$target/app/Qantrel"
seconds="${2:-10}"
[[ -x "$app" ]] || { echo "idle-cpu.sh: $app not found" >&2; exit 1; }

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

HOME="$home" xvfb-run -a -s "-screen 0 1280x800x24" "$app" >/dev/null 2>&1 &
pid=$!
# The program is a child of xvfb-run; find it.
for _ in $(seq 50); do
    child=$(pgrep -P "$pid" -x "$(basename "$app" | cut -c1-15)" || true)
    [[ -n "$child" ]] && break
    sleep 0.2
done
[[ -n "${child:-}" ]] || { echo "idle-cpu.sh: the program did not start" >&2; exit 1; }
sleep 5 # start-up, the first records and the window's first motion
hz=$(getconf CLK_TCK)
t0=$(ticks "$child")
sleep "$seconds"
t1=$(ticks "$child")
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "idle: %.2f s CPU in %d s = %.2f %% of a core\n", (b - a) / hz, s, 100 * (b - a) / hz / s }'
kill "$child" 2>/dev/null || true
