#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --test, testing, with --package,
# packaging, or with --bench, benchmarking) the player needs.
# Does nothing when they are all there already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev libqt6multimedia6 libsndfile1-dev libgl-dev
    librubberband-dev  # time-stretching of the speed variants
    libpulse-dev       # the audio server's own client library
    libfontconfig-dev  # reads the font configuration early, beside the display's set-up
    fonts-liberation fonts-dejavu-core
)
if [[ ${1:-} == --test ]]; then
    packages+=(
        pulseaudio pulseaudio-utils
        xvfb xauth openbox xdotool x11-utils imagemagick
        dbus dbus-x11 at-spi2-core python3 python3-pyatspi
        bindfs  # a FUSE file system that refuses the no-replace rename, for the rename tests
        appstream desktop-file-utils  # validate the desktop entry and the AppStream metainfo
        xdg-user-dirs                 # names the music folder that the launcher starts in
        clang libclang-rt-14-dev  # libFuzzer and the sanitizers' runtime, for scripts/fuzz.sh
        playerctl                 # drives the program over MPRIS as desktops do
        sox rubberband-cli        # measure what is heard; the command-line stretcher as yardstick
    )
fi
if [[ ${1:-} == --bench ]]; then
    packages+=(
        pulseaudio pulseaudio-utils xvfb xauth openbox xdotool x11-utils libx11-dev dbus
        qmmp  # a Qt audio player from Debian: the yardstick for CPU and memory while playing
        rubberband-cli playerctl sox
    )
fi
if [[ ${1:-} == --package ]]; then
    packages+=(dpkg-dev lintian)  # dpkg-shlibdeps finds the package's dependencies, lintian checks it
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
