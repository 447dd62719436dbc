#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one way the tests and benchmarks start a private PulseAudio server: the shell scripts
# (scripts/pulse.sh), the end-to-end harness (tests/e2e/pulse.py) and the C++ tests
# (tests/support/pulseserver.h) all run this.
#
#   scripts/pulse-server.sh start DIR [SINK...]
#       Starts a server whose files all live below DIR, with a 48 kHz stereo null sink per SINK
#       ("velnull" when none is named; the first is the default), waits until it answers, and
#       starts a keeper that records the default sink's monitor at a 5 ms latency (without it
#       an idle null sink runs seconds ahead of real time and the first sound arrives late).
#       Prints what a client needs, one NAME=VALUE a line: HOME, XDG_RUNTIME_DIR, PULSE_SERVER,
#       PULSE_SINK, and VELMARO_PULSE_DIR, VELMARO_PULSE_PID (the server),
#       VELMARO_PULSE_KEEPER (the keeper). Exits 1, with the server's log on stderr, when the
#       server does not answer; nothing of it is left running then.
#   scripts/pulse-server.sh stop DIR
#       Ends the keeper and the server of DIR by their pids and waits until they are gone.
#       Never fails: it runs from EXIT traps, where a failure would end the trap early.
set -uo pipefail

usage() {
    echo "usage: scripts/pulse-server.sh start DIR [SINK...] | stop DIR" >&2
    exit 2
}

# Whether a pid is gone: no such process, or one that has exited and waits for its parent.
gone() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ ${stat##*) } == Z* ]]
}

end_pid() {
    local pid=$1 i
    [[ $pid =~ ^[0-9]+$ ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 500; i++)); do
        gone "$pid" && return 0
        sleep 0.01
    done
    kill -9 "$pid" 2>/dev/null
    return 0
}

stop() {
    local dir=$1
    end_pid "$(cat "$dir/keeper.pid" 2>/dev/null)"
    end_pid "$(cat "$dir/run/pulse/pid" 2>/dev/null)"
    rm -f "$dir/keeper.pid"
    return 0
}

start() {
    local dir=$1
    shift
    local sinks=("$@")
    [[ ${#sinks[@]} -gt 0 ]] || sinks=(velnull)
    mkdir -p "$dir" || return 1
    dir=$(cd "$dir" && pwd)
    export HOME=$dir/home XDG_RUNTIME_DIR=$dir/run
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset PULSE_SINK PULSE_SOURCE
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native

    local loads=() sink
    for sink in "${sinks[@]}"; do
        loads+=("--load=module-null-sink sink_name=$sink rate=48000 channels=2")
    done
    # Its output goes to the log, so that nobody who reads this script's output waits on the
    # daemon's copy of it.
    if ! pulseaudio -D --exit-idle-time=-1 --system=false -n --disable-shm=yes \
        "${loads[@]}" \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-always-sink" \
        --log-target="file:$dir/pa.log" </dev/null >>"$dir/pa.log" 2>&1; then
        echo "pulse-server.sh: the audio server did not start; its log ($dir/pa.log):" >&2
        tail -n 30 "$dir/pa.log" >&2
        stop "$dir"
        return 1
    fi
    local i ready=
    for ((i = 0; i < 500; i++)); do
        if pactl info >/dev/null 2>&1; then
            ready=1
            break
        fi
        sleep 0.01
    done
    if [[ -n $ready ]]; then
        pactl set-default-sink "${sinks[0]}" >/dev/null 2>&1 &&
            pactl info 2>/dev/null | grep -qx "Default Sink: ${sinks[0]}" || ready=
    fi
    if [[ -z $ready ]]; then
        echo "pulse-server.sh: the audio server did not answer; its log ($dir/pa.log):" >&2
        tail -n 30 "$dir/pa.log" >&2
        stop "$dir"
        return 1
    fi
    parec -d "${sinks[0]}.monitor" --latency-msec=5 --raw </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/keeper.pid"

    echo "HOME=$HOME"
    echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
    echo "PULSE_SERVER=$PULSE_SERVER"
    echo "PULSE_SINK=${sinks[0]}"
    echo "VELMARO_PULSE_DIR=$dir"
    echo "VELMARO_PULSE_PID=$(cat "$XDG_RUNTIME_DIR/pulse/pid")"
    echo "VELMARO_PULSE_KEEPER=$(cat "$dir/keeper.pid")"
}

case ${1:-} in
start)
    [[ $# -ge 2 ]] || usage
    shift
    start "$@"
    ;;
stop)
    [[ $# -eq 2 ]] || usage
    stop "$2"
    ;;
*) usage ;;
esac
