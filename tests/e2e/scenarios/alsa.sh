#!/usr/bin/env bash
# The VM itself, without Qantrel: the ALSA sequencer loads, aseqdump lists its clients, and a
# note played with amidi into a snd-virmidi keyboard reaches a subscriber.
set -u
. "$(dirname "$0")/lib.sh"

vm() {
    load_modules snd-seq snd-seq-dummy snd-virmidi
    aseqdump -l > clients.txt || die "aseqdump -l failed"
    keyboard=$(seq_port "VirMIDI 0-0") || die "no snd-virmidi port in aseqdump -l"
    start_dump "$keyboard" dump.txt
    play hw:0,0 '90 40 64'
    play hw:0,0 '80 40 00'
    sleep 0.5
    stop_dump
    # Unplugging a keyboard that has a subscriber: the module must go away.
    start_dump "$keyboard" dump2.txt
    ls /sys/bus/platform/drivers/snd_virmidi/ > unplug.txt
    unplug_virmidi >> unplug.txt 2>&1 && echo "unplug: ok" >> unplug.txt || echo "unplug: refused" >> unplug.txt
    cat /proc/asound/seq/clients > clients-after.txt
    stop_dump
}

check() {
    cd "$1"
    grep -q 'Midi Through' clients.txt && ok "aseqdump -l lists Midi Through" || bad "aseqdump -l lacks Midi Through"
    grep -q 'Virtual Raw MIDI' clients.txt && ok "aseqdump -l lists the virtual keyboard" || bad "aseqdump -l lacks Virtual Raw MIDI"
    events=$(dump_events dump.txt | tr '\n' ';')
    [ "$events" = "on 0 64 100;off 0 64 0;" ] && ok "amidi note seen by aseqdump" \
        || bad "aseqdump saw '$events', wanted the note-on and note-off of key 64"
    grep -q 'unplug: ok' unplug.txt && ok "snd-virmidi unloads while subscribed" || bad "$(cat unplug.txt)"
    [ $problems = 0 ]
}

"$@"
