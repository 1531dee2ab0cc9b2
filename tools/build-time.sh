#!/usr/bin/env bash
# Where a clean build's time goes. Configures and builds everything `make test` builds in a
# scratch folder with ccache switched off, then splits ninja's record of every job (.ninja_log:
# start and end in ms, output path) into JUCE's modules, our precompiled headers, our own objects,
# links (with the test listing each test binary runs after its link) and the rest, beside the
# wall time. Run it on a quiet machine; compare the figures between runs, not with other machines.
#   tools/build-time.sh [scratch-folder] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${1:-build-time}"
jobs="${2:-$(nproc)}"
case "$dir" in
    "" | "/" | "." | "..") echo "build-time.sh: refusing to use '$dir' as the scratch folder" >&2; exit 1 ;;
esac

rm -rf "$dir"
mkdir -p "$dir"
export CCACHE_DISABLE=1

t0=$(date +%s.%N)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$dir/configure.log" 2>&1 \
    || { tail -n 30 "$dir/configure.log"; exit 1; }
t1=$(date +%s.%N)
cmake --build "$dir" -j "$jobs" > "$dir/build.log" 2>&1 || { tail -n 30 "$dir/build.log"; exit 1; }
t2=$(date +%s.%N)

# Ninja writes one line per output; the outputs of one job share its start, end and hash.
awk -F '\t' -v t0="$t0" -v t1="$t1" -v t2="$t2" -v jobs="$jobs" '
    BEGIN { configure = t1 - t0; wall = t2 - t1 }
    NR == 1 || NF < 5 { next }
    {
        key = $1 " " $2 " " $5
        if (key in seen) next
        seen[key] = 1
        s = ($2 - $1) / 1000.0
        out = $4
        if (out ~ /\.gch$|\.pch$/)                          kind = "pch"
        else if (out ~ /\.o$/ && out ~ /modules\/juce_/)    kind = "juce"
        else if (out ~ /\.o$/)                              kind = "own"
        else if (out ~ /\.(a|so)$/ || out ~ /(^|\/)[^.\/]+$/ || out ~ /\.vst3\// || out ~ /\.lv2\//) kind = "link"
        else                                                kind = "other"
        total[kind] += s; count[kind]++; all += s
        if (kind == "own" && s > slowest[5]) {
            # keep the five slowest of our own objects, slowest first
            for (i = 5; i > 1 && s > slowest[i - 1]; i--) { slowest[i] = slowest[i - 1]; slowName[i] = slowName[i - 1] }
            slowest[i] = s; slowName[i] = out
        }
    }
    END {
        printf "configure                       %7.1f s\n", configure
        printf "build, wall time (-j %d)         %7.1f s\n", jobs, wall
        printf "job time by kind (one core each):\n"
        split("juce pch own link other", order, " ")
        names["juce"] = "JUCE modules"; names["pch"] = "precompiled headers"; names["own"] = "our own objects"
        names["link"] = "links and test listing"; names["other"] = "other steps"
        for (i = 1; i <= 5; i++) {
            k = order[i]
            printf "  %-28s %7.1f s  (%d jobs)\n", names[k], total[k], count[k]
        }
        printf "  %-28s %7.1f s\n", "all jobs", all
        printf "slowest of our own objects:\n"
        for (i = 1; i <= 5 && slowest[i] > 0; i++) printf "  %6.1f s  %s\n", slowest[i], slowName[i]
    }' "$dir/.ninja_log"
