#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the player and starts it: scripts/run.sh [MUSIC_FOLDER]
# Without a folder it starts on a small demo library, generated once into build/demo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/release

if [[ $# -gt 1 ]]; then
    echo "usage: scripts/run.sh [MUSIC_FOLDER]" >&2
    exit 2
fi
if [[ $# -eq 1 && ! -d $1 ]]; then
    echo "run.sh: the music folder '$1' does not exist (or is not a folder)." >&2
    exit 1
fi

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMARO_BENCH=OFF

if [[ $# -eq 1 ]]; then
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
# The player reads no command line: it lists the folder it is started in.
cd "$folder"
exec "$program"
