#!/usr/bin/env bash
# Runs one scenario of the MIDI end-to-end test in a fresh VM and checks its results.
#   run-scenario.sh <initramfs> <scenario name> <work folder> [Qantrel binary [other files...]]
# The VM shares this machine's root read-only, so the scenario runs the installed alsa-utils and
# the Qantrel binary as they are here. The work folder is the VM's only writable share: it gets
# the job and a link to the Qantrel binary, and receives every result file (aseqdump's output,
# selftest.log, the sequencer's client list). qemu exits 0 whatever happened in the VM, so
# success is read from those files.
set -euo pipefail

initramfs=${1:?initramfs}; name=${2:?scenario}; work=${3:?work folder}; qantrel=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
scenario=$here/scenarios/$name.sh
vm_timeout=${E2E_VM_TIMEOUT:-420}

fail() { echo "FAIL [$name]: $*"; exit 1; }
[ -f "$scenario" ] || fail "no scenario $scenario"
[ -f "$initramfs" ] && [ -f "$initramfs.kernel" ] || fail "no initramfs $initramfs (make-initramfs.sh builds it)"
kernel=$(cat "$initramfs.kernel")
command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is missing (package qemu-system-x86)"

rm -rf "$work"; mkdir -p "$work"; work=$(cd "$work" && pwd)
# The VM mounts its own tmpfs on /tmp, which hides a checkout or build folder kept there (as a
# CI clone may be), so the scripts travel in the shared work folder.
cp -r "$here/scenarios" "$work/scenarios"
# modprobe in the VM looks for the kernel's modules where make-initramfs.sh found them.
job_env="QANTREL_MODULES=$(cat "$initramfs.modules" 2>/dev/null || echo /)"
if [ -n "$qantrel" ]; then
    [ -x "$qantrel" ] || fail "no Qantrel binary at $qantrel"
    # A link (or copy) of the binary as it is now, safe from rebuilds during the run.
    ln -f "$qantrel" "$work/Qantrel" 2>/dev/null || cp "$qantrel" "$work/Qantrel"
    job_env="$job_env QANTREL=/tmp/io/Qantrel"
fi
# Other files the scenario needs travel beside the job (/tmp/io/<name> in the VM).
for extra in "${@:5}"; do
    [ -f "$extra" ] || fail "no file $extra"
    cp "$extra" "$work/$(basename "$extra")"
done
# The scenario works on the VM's tmpfs (writes through 9p are slow enough to delay Qantrel's
# log lines and with them its notes) and hands its files back at the end.
cat > "$work/job" <<JOB
mkdir -p /tmp/run && cd /tmp/run || exit 1
env $job_env /bin/bash /tmp/io/scenarios/$name.sh vm; rc=\$?
umount /tmp/run/Qantrel 2>/dev/null; rm -f /tmp/run/Qantrel
find /tmp/run -type p -delete # pipes (a program's doorbell) cannot be made on the share
cp -a /tmp/run/. /tmp/io/
exit \$rc
JOB

start=$(date +%s.%N)
timeout --kill-after=10 "$vm_timeout" qemu-system-x86_64 \
    -accel tcg,thread=multi -cpu max -m 2048 -smp 2 -nographic -no-reboot -nic none \
    -kernel "$kernel" -initrd "$initramfs" -append "console=ttyS0 quiet panic=-1" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$work,mount_tag=io,security_model=none" \
    < /dev/null > "$work/console.log" 2>&1 && qemu_rc=0 || qemu_rc=$?
elapsed=$(echo "$start $(date +%s.%N)" | awk '{ printf "%.1f", $2 - $1 }')
echo "[$name] VM ran ${elapsed} s (qemu status $qemu_rc); results in $work"

show() { [ -f "$1" ] && { echo "--- last lines of $(basename "$1"):"; tail -n "${2:-40}" "$1"; }; true; }
if [ ! -f "$work/booted" ]; then
    show "$work/console.log"
    [ "$qemu_rc" = 124 ] && fail "the VM did not boot within $vm_timeout s"
    fail "the VM did not boot (qemu status $qemu_rc; console above)"
fi
if [ ! -f "$work/job.rc" ]; then
    show "$work/console.log"; show "$work/job.out"
    fail "the scenario did not finish inside the VM (stopped after $vm_timeout s)"
fi
if [ "$(cat "$work/job.rc")" != 0 ]; then
    show "$work/job.out" 60
    fail "the scenario failed inside the VM (status $(cat "$work/job.rc"))"
fi
bash "$scenario" check "$work" || { show "$work/job.out" 60; fail "see the checks above"; }
echo "PASS [$name]"
