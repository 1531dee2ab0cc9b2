#!/usr/bin/env bash
# A keyboard: with snd-virmidi loaded before start-up, notes played into its first device with
# amidi come out of "Qantrel" retuned (bend, then note-on on a member channel), whatever channel
# the keyboard used; and Qantrel never opens its own port as an input.
set -u
. "$(dirname "$0")/lib.sh"

vm() {
    load_modules snd-seq snd-seq-dummy snd-virmidi
    local keyboard
    keyboard=$(seq_port "VirMIDI 0-0") || die "no snd-virmidi port"
    start_qantrel 8
    wait_until 10 links_to_qantrel "$keyboard" || die "Qantrel did not open the keyboard $keyboard"
    cat /proc/asound/seq/clients > clients-running.txt
    wait_selftest
    note "playing B4 and D4"
    play hw:0,0 '90 47 5A'      # B4 (71), velocity 90, channel 1
    sleep 0.3
    play hw:0,0 '92 3E 50'      # D4 (62), velocity 80, channel 3
    sleep 0.3
    play hw:0,0 '80 47 00'
    play hw:0,0 '92 3E 00'      # a note-on with velocity 0 releases too
    wait_qantrel
}

check() {
    local work=$1
    check_selftest_log "$work"
    check_own_port "$work/clients-running.txt"
    # Rast on C: B is 48 commas (13.208 cents flat), D is 9 commas (3.774 cents sharp).
    check_retuned "$work/dump.events" 71 90 -541 1
    check_retuned "$work/dump.events" 62 80 155 1
    [ $problems = 0 ]
}

"$@"
