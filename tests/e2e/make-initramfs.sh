#!/usr/bin/env bash
# Builds the small initramfs of the MIDI end-to-end VM: static busybox, the virtio and 9p modules
# of the kernel (with their dependencies) and our init. Everything else the VM runs
# comes from this machine's own root file system, shared read-only.
# Usage: make-initramfs.sh <output.cpio> ; prints the kernel version it was built for.
set -euo pipefail

out=${1:?usage: make-initramfs.sh <output.cpio>}
here=$(cd "$(dirname "$0")" && pwd)

# The kernel tools/setup.sh unpacked (its folder holds boot/ and lib/modules/), else one
# installed on this machine.
root=${QANTREL_VM_KERNEL:-${XDG_CACHE_HOME:-$HOME/.cache}/qantrel/vm-kernel}
ls "$root"/boot/vmlinuz-* > /dev/null 2>&1 || root=""
kernel=$(ls "$root"/boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1)
[ -n "$kernel" ] || { echo "make-initramfs: no kernel (tools/setup.sh unpacks one; or install linux-image-amd64)" >&2; exit 1; }
kver=${kernel##*/vmlinuz-}
moddir=$root/lib/modules/$kver
[ -f "$moddir/modules.dep" ] || { echo "make-initramfs: no $moddir/modules.dep" >&2; exit 1; }
busybox=/bin/busybox   # must be the static one: nothing else is in the initramfs
[ -x "$busybox" ] || { echo "make-initramfs: no $busybox (package busybox-static)" >&2; exit 1; }

stage=$(mktemp -d "${out}.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage"/{bin,dev,proc,sys,host,io,modules}
cp "$busybox" "$stage/bin/busybox"
cp "$here/init" "$stage/init"
chmod 755 "$stage/init" "$stage/bin/busybox"
ln -s busybox "$stage/bin/sh"

# Modules in load order: dependencies first (modules.dep lists them, nearest last).
declare -A seen=()
order=()
add_module() {
    local name=$1 line path deps dep
    line=$(grep -E "/${name}\.ko(\.[a-z]+)?:" "$moddir/modules.dep" || true)
    if [ -z "$line" ]; then
        grep -qE "/${name}\.ko" "$moddir/modules.builtin" && return 0
        echo "make-initramfs: module $name not found for $kver" >&2; exit 1
    fi
    path=${line%%:*}
    [ -n "${seen[$path]:-}" ] && return 0
    seen[$path]=1
    deps=${line#*:}
    for dep in $(echo $deps | tr ' ' '\n' | tac); do
        dep=$(basename "$dep"); add_module "${dep%%.ko*}"
    done
    order+=("$path")
}
for m in virtio_pci 9pnet_virtio 9p; do add_module "$m"; done

for path in "${order[@]}"; do
    base=$(basename "$path")
    case "$base" in
        *.ko)    cp "$moddir/$path" "$stage/modules/$base" ;;
        *.ko.xz) xz -dc "$moddir/$path" > "$stage/modules/${base%.xz}" ;;
        *.ko.gz) gzip -dc "$moddir/$path" > "$stage/modules/${base%.gz}" ;;
        *.ko.zst) zstd -qdc "$moddir/$path" > "$stage/modules/${base%.zst}" ;;
    esac
    echo "${base%%.ko*}.ko" >> "$stage/modules/order"
done

(cd "$stage" && find . | "$busybox" cpio -o -H newc 2>/dev/null) > "$out.tmp"
mv "$out.tmp" "$out"
echo "$kernel" > "$out.kernel"
# Where the VM's modprobe finds the rest of the kernel's modules ("/" for an installed kernel).
echo "${root:-/}" > "$out.modules"
echo "$kver"
