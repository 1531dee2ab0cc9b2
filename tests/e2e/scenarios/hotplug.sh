#!/usr/bin/env bash
# Hot-plug: a keyboard (snd-virmidi) appears only after Qantrel has started. Qantrel must open it
# within its device-watch interval and retune its notes; when the keyboard goes away Qantrel keeps
# running and sending, and when it comes back it is opened again.
set -u
. "$(dirname "$0")/lib.sh"

uptime_s() { local up rest; read -r up rest < /proc/uptime; echo "$up"; }

# plug: loads snd-virmidi and waits until Qantrel listens to it; logs both moments.
plug() {
    local keyboard
    load_modules snd-virmidi
    echo "plugged $(uptime_s)" >> hotplug.txt
    keyboard=$(seq_port "VirMIDI 0-0") || die "no snd-virmidi port"
    wait_until 15 links_to_qantrel "$keyboard" || die "Qantrel did not open the new keyboard $keyboard"
    echo "opened $(uptime_s)" >> hotplug.txt
}

vm() {
    load_modules snd-seq snd-seq-dummy
    start_qantrel 25
    wait_selftest
    plug
    cat /proc/asound/seq/clients > clients-running.txt
    play hw:0,0 '90 47 5A'
    sleep 0.3
    play hw:0,0 '80 47 00'
    sleep 0.2
    unplug_virmidi || die "could not unplug snd-virmidi"
    echo "unplugged $(uptime_s)" >> hotplug.txt
    sleep 1.5
    pidof Qantrel > /dev/null && echo "alive $(uptime_s)" >> hotplug.txt
    plug
    play hw:0,0 '90 3E 50'
    sleep 0.3
    play hw:0,0 '80 3E 00'
    wait_qantrel
}

check() {
    local work=$1 delay n
    check_selftest_log "$work"
    check_own_port "$work/clients-running.txt"
    # The device list is watched once a second. Under emulation on a busy machine the guest runs
    # several times slower, so the limit only tells "opened on its own" from "never opened".
    n=0
    while read -r delay; do
        n=$((n + 1))
        if awk -v d="$delay" -v max="${E2E_WATCH_LIMIT:-10}" 'BEGIN { exit !(d <= max) }'; then
            ok "keyboard plug $n opened $delay s after it appeared"
        else
            bad "keyboard plug $n opened only $delay s after it appeared"
        fi
    done < <(awk '$1 == "plugged" { p = $2 } $1 == "opened" { printf "%.2f\n", $2 - p }' "$work/hotplug.txt")
    [ "$n" = 2 ] || bad "wanted the keyboard opened after both plug-ins, saw $n"
    grep -q '^alive' "$work/hotplug.txt" && ok "Qantrel still running after the keyboard went away" \
        || bad "Qantrel was gone after the keyboard was unplugged"
    # Test notes logged after the unplug prove that output went on.
    local unplugged after
    unplugged=$(awk '$1 == "unplugged" { print $2 }' "$work/hotplug.txt")
    after=$(awk -v t="$unplugged" '/\] test note on 64$/ { s = substr($1, 2) + 0; if (s > t) n++ } END { print n + 0 }' "$work/selftest.log")
    [ "$after" -ge 1 ] && ok "$after self-test note(s) played after the unplug" || bad "no self-test note after the unplug"
    check_retuned "$work/dump.events" 71 90 -541 1
    check_retuned "$work/dump.events" 62 80 155 1
    [ $problems = 0 ]
}

"$@"
