#!/usr/bin/env bash
# Installs the LV2 instruments Debian ships, for the instrument survey (`make survey`).
# Not part of `make setup`: the test suite must not depend on any of them.
set -u
PACKAGES=(synthv1-lv2 padthv1-lv2 samplv1-lv2 drumkv1-lv2 amsynth calf-plugins mda-lv2 so-synth-lv2
          zynaddsubfx-lv2 setbfree foo-yc20 dpf-plugins-lv2 ardour-lv2-plugins)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
available=()
for p in "${PACKAGES[@]}"; do
    if apt-cache show "$p" >/dev/null 2>&1; then available+=("$p"); else echo "not in this Debian: $p"; fi
done
missing=()
for p in "${available[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
