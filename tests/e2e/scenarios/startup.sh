#!/usr/bin/env bash
# Start-up: "Qantrel --selftest 8" on the real ALSA sequencer. aseqdump, subscribed to the
# "Qantrel" port as soon as it appears, must receive each test note (key 64, Rast on C) as a bend
# on a member channel, the note-on right after it on that channel and later its note-off; the
# first test note, coming after an idle second, is preceded by the whole MPE zone set-up, as a
# synthesiser that subscribed late would need it. Qantrel's "port <- " log lines and aseqdump
# must agree event for event.
set -u
. "$(dirname "$0")/lib.sh"

vm() {
    load_modules snd-seq snd-seq-dummy
    start_qantrel 8
    sleep 2
    cat /proc/asound/seq/clients > clients-running.txt
    wait_qantrel
}

check() {
    local work=$1 tests
    check_selftest_log "$work"
    check_own_port "$work/clients-running.txt"
    tests=$(grep -c '\] test note on 64$' "$work/selftest.log" 2>/dev/null)
    [ "${tests:-0}" -ge 1 ] || bad "the self-test played no test note"
    # Key 64 of Rast on C is 15.094 cents flat: 618 steps below centre with a 2-semitone range.
    check_retuned "$work/dump.events" 64 100 -618 "${tests:-0}"
    local first
    first=$(grep -n -m1 '^on [0-9]* 64 100$' "$work/dump.events" | cut -d: -f1)
    if [ -n "$first" ] && [ "$first" -gt 96 ] \
       && head -n $((first - 2)) "$work/dump.events" | tail -n 95 | cmp -s - <(zone_setup); then
        ok "the MPE zone set-up (95 messages) came right before the first test note"
    else
        bad "the 95 zone set-up messages do not come right before the first test note"
    fi
    [ $problems = 0 ]
}

"$@"
