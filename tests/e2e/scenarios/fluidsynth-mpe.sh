#!/usr/bin/env bash
# FluidSynth tuned by MPE pitch bends: see fluidsynth-common.sh.
MODE=mpe
. "$(dirname "$0")/fluidsynth-common.sh"
