#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the player and starts it:
#   scripts/run.sh [MUSIC_FOLDER | PLAN.m3u8]
# Without an argument it starts on a small demo library, generated once into build/demo. Given a
# lesson plan (.m3u8 or .m3u) it opens it: the player starts in the folder of the plan's items.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/release

if [[ $# -gt 1 ]]; then
    echo "usage: scripts/run.sh [MUSIC_FOLDER | PLAN.m3u8]" >&2
    exit 2
fi
plan=
if [[ $# -eq 1 && ( $1 == *.m3u8 || $1 == *.m3u ) ]]; then
    if [[ ! -f $1 ]]; then
        echo "run.sh: the plan '$1' does not exist (or is not a file)." >&2
        exit 1
    fi
    # Named from here: the player moves to the folder of its items.
    plan=$(readlink -f -- "$1")
elif [[ $# -eq 1 && ! -d $1 ]]; then
    echo "run.sh: the music folder '$1' does not exist (or is not a folder)." >&2
    exit 1
fi

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMARO_BENCH=OFF

if [[ -n $plan ]]; then
    folder=$(dirname -- "$plan")
elif [[ $# -eq 1 ]]; then
    folder=$1
else
    folder=$top/build/demo
    if [[ ! -f $folder/.velmaro-demo ]]; then
        "$build/tools/demo-library/velmaro-demo-library" "$folder"
    fi
fi

program=$build/app/velmaro
if [[ ! -x $program ]]; then
    echo "run.sh: the build made no program at $program." >&2
    exit 1
fi
# The player lists the folder it is started in; a plan it is given starts it in the folder of
# the plan's items instead.
cd "$folder"
if [[ -n $plan ]]; then
    exec "$program" "$plan"
fi
exec "$program"
