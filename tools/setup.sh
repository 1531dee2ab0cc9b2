#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs to build and test Qantrel; skips what is present.
set -euo pipefail

packages=(
    # toolchain
    g++ clang cmake ninja-build make pkg-config ccache lld
    # JUCE and the libraries its modules need on Linux
    juce-modules-source libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev
    libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # locale-independent number reading (header only)
    libfast-float-dev
    # windows under a virtual display, screenshots
    xvfb xauth fonts-dejavu-core imagemagick x11-apps x11-utils
    # real X events and reading a screenshot's text (window checks)
    xdotool tesseract-ocr
    # plug-in checks; a real third-party LV2 instrument for the hosting tests
    lilv-utils synthv1-lv2
    # the real-MIDI end-to-end test: a small VM with the ALSA sequencer
    linux-image-amd64 qemu-system-x86 alsa-utils busybox-static
    # a real synthesiser that takes the MIDI Tuning Standard, and its General MIDI sound font
    fluidsynth libfluidsynth-dev fluid-soundfont-gm
    # sanitizer runtimes for clang builds
    libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
# Only what the list names and what it depends on: the recommended extras (a GUI for QEMU and its
# network block drivers, Qt for FluidSynth's front end, Ghostscript, kernel firmware) take
# minutes to fetch and unpack and no test uses them.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
