#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one list of the Debian packages that building the player needs, and with --test testing,
# with --package packaging, with --bench benchmarking it (the options add up):
#   scripts/install-deps.sh [--test] [--bench] [--package]         installs what is missing
#   scripts/install-deps.sh --list [--test] [--bench] [--package]  prints the names, one a line
# Installing does nothing when they are all there already.
set -euo pipefail

usage() {
    echo "usage: scripts/install-deps.sh [--list] [--test] [--bench] [--package]" >&2
    exit 2
}

list=
test=
bench=
package=
for arg in "$@"; do
    case $arg in
    --list) list=1 ;;
    --test) test=1 ;;
    --bench) bench=1 ;;
    --package) package=1 ;;
    -h | --help)
        echo "usage: scripts/install-deps.sh [--list] [--test] [--bench] [--package]"
        exit 0
        ;;
    *)
        echo "install-deps.sh: unknown option '$arg'" >&2
        usage
        ;;
    esac
done

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libsndfile1-dev libgl-dev
    librubberband-dev  # time-stretching of the speed variants
    libpulse-dev       # the audio server's own client library
    libfontconfig-dev  # reads the font configuration early, beside the display's set-up
    libmicrohttpd-dev libavahi-client-dev  # the phone's page: its server and its announcement
    libqrencode-dev    # the code a phone scans
    # Levels and count-ins: EBU R 128 loudness; the French count-in's voice and its data; the
    # resampler that brings the voice to the output's rate (already pulled in by Rubber Band's).
    libebur128-dev libespeak-ng-dev espeak-ng-data libsamplerate0-dev
    # The music's beats, bars and eight-counts: the Queen Mary tempo tracker and downbeat finder
    # (chosen over libaubio on fixtures of known beat: beats/tracker.h)
    libqm-dsp-dev
    fonts-liberation fonts-dejavu-core
)
# Qt's own French texts for its dialogs and buttons (qtbase_fr.qm).
packages+=(qt6-translations-l10n)
# Qt Multimedia: only the audio test and the benchmarks compare against Qt's own output.
if [[ -n $test || -n $bench ]]; then
    packages+=(qt6-multimedia-dev libqt6multimedia6)
fi
# The collation's sort keys from ICU itself, the library that Qt's collator is built on.
packages+=(libicu-dev)
if [[ -n $test ]]; then
    packages+=(
        pulseaudio pulseaudio-utils
        xvfb xauth openbox xdotool x11-utils imagemagick
        dbus dbus-x11 at-spi2-core python3 python3-pyatspi
        bindfs  # a FUSE file system that refuses the no-replace rename, for the rename tests
        appstream desktop-file-utils  # validate the desktop entry and the AppStream metainfo
        xdg-user-dirs                 # names the music folder that the launcher starts in
        clang      # libFuzzer and the sanitizers, for scripts/fuzz.sh (its runtime: see below)
        playerctl  # drives the program over MPRIS as desktops do
        sox rubberband-cli  # measure what is heard; the command-line stretcher as yardstick
        orca speech-dispatcher espeak-ng  # the screen reader, heard as a blind teacher hears it
        chromium chromium-driver python3-selenium  # a phone's browser on the page
        zbar-tools  # reads the code in the window's picture
        avahi-daemon avahi-utils  # the page's announcement, found with avahi-browse
    )
fi
# The tests' own FUSE file system, which delays, stalls and fails reads as a network share
# does (tests/support/stallfs): libfuse 3's library and headers only, root mounts without its
# fusermount3.
if [[ -n $test ]]; then
    packages+=(libfuse3-dev)
fi
if [[ -n $bench ]]; then
    packages+=(
        pulseaudio pulseaudio-utils xvfb xauth openbox xdotool x11-utils libx11-dev dbus
        qmmp  # a Qt audio player from Debian: the yardstick for CPU and memory while playing
        rubberband-cli playerctl sox
        chromium chromium-driver python3-selenium zbar-tools  # a phone's browser on the page
    )
fi
if [[ -n $package ]]; then
    packages+=(dpkg-dev lintian)  # dpkg-shlibdeps finds the package's dependencies, lintian checks it
fi

# The fuzzer's and the sanitizers' runtime comes in a package named after clang's major version:
# the one of the clang installed, or else of the clang that apt would install. Empty when
# neither is known (apt's lists not read yet).
clang_runtime() {
    local major=
    if command -v clang >/dev/null 2>&1; then
        major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
    else
        major=$(apt-cache depends clang 2>/dev/null \
            | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
    fi
    [[ $major =~ ^[0-9]+$ ]] && echo "libclang-rt-$major-dev"
    return 0
}

if [[ -n $list ]]; then
    runtime=
    [[ -n $test ]] && runtime=$(clang_runtime)
    [[ -n $test && -z $runtime ]] &&
        echo "install-deps.sh: clang's runtime package is not known yet (run apt-get update)" >&2
    printf '%s\n' "${packages[@]}" ${runtime:+"$runtime"} | awk '!seen[$0]++'
    exit 0
fi

missing_of() {
    local p status
    for p in "$@"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
        [[ $status == installed ]] || echo "$p"
    done
}

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
updated=
install() {
    echo "Installing: $*"
    if [[ -z $updated ]]; then
        "${sudo[@]}" apt-get update -qq
        updated=1
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$@"
}

mapfile -t missing < <(missing_of "${packages[@]}" | awk '!seen[$0]++')
[[ ${#missing[@]} -eq 0 ]] || install "${missing[@]}"

# Only once clang is there is its version known for certain.
if [[ -n $test ]]; then
    runtime=$(clang_runtime)
    if [[ -z $runtime ]]; then
        echo "install-deps.sh: no clang to take the runtime's version from" >&2
        exit 1
    fi
    mapfile -t missing < <(missing_of "$runtime")
    [[ ${#missing[@]} -eq 0 ]] || install "${missing[@]}"
fi
