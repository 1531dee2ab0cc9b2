#!/usr/bin/env bash
# Starts Qantrel from a build folder. Without a display, runs a short self-test under a virtual
# X server instead and prints its log, so a headless machine shows the program working.
set -euo pipefail

build="${1:-build}"
app="$build/app/Qantrel"
if [[ ! -x "$app" ]]; then
    echo "run.sh: $app not found; build first (make build)" >&2
    exit 1
fi

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$app"
fi

echo "No display: running a 7-second self-test under Xvfb (log: $build/app/selftest.log)"
# The program writes every log line to standard output as well; JUCE's X warnings go to stderr.
xvfb-run -a -s "-screen 0 1280x800x24" "$app" --selftest 7 2>/dev/null
