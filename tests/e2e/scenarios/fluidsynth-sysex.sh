#!/usr/bin/env bash
# FluidSynth tuned by SysEx (MIDI Tuning Standard single-note changes): see fluidsynth-common.sh.
MODE=sysex
. "$(dirname "$0")/fluidsynth-common.sh"
