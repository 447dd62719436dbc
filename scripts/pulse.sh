# Sourced by the test scripts: a private PulseAudio server with a null sink "velnull", the default,
# and a second one, "velrec", that the audio output's test records alone (loading a sink while
# tests run would send every client an event, some of them while they exit).
#   pulse_start DIR   starts it with its runtime files below DIR and exports its environment
#   pulse_stop        stops it by its pid and waits until it is gone

pulse_start() {
    local dir=$1
    export VELMARO_PULSE_DIR=$dir
    export HOME=$dir/home XDG_RUNTIME_DIR=$dir/run
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset PULSE_SERVER
    pulseaudio -D --exit-idle-time=-1 --system=false -n --disable-shm=yes \
        --load="module-null-sink sink_name=velnull rate=48000 channels=2" \
        --load="module-null-sink sink_name=velrec rate=48000 channels=2" \
        --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-always-sink" \
        --log-target="file:$dir/pa.log" || return 1
    local i ready=
    for ((i = 0; i < 500; i++)); do
        if pactl info >/dev/null 2>&1; then
            ready=1
            break
        fi
        sleep 0.01
    done
    if [[ -z $ready ]]; then
        echo "pulse.sh: the audio server did not answer; see $dir/pa.log" >&2
        pulse_stop
        return 1
    fi
    pactl set-default-sink velnull >/dev/null 2>&1 || true
    # Holds the sink at a low latency; without it an idle null sink runs ahead of real time.
    parec -d velnull.monitor --latency-msec=5 >/dev/null 2>&1 &
    VELMARO_PULSE_KEEPER=$!
    export PULSE_SINK=velnull
}

# Never fails: it runs from EXIT traps under "set -e", where a failing command (a keeper that is
# already gone, say) would end the trap early and leave the server running.
pulse_stop() {
    if [[ -n ${VELMARO_PULSE_KEEPER:-} ]]; then
        kill "$VELMARO_PULSE_KEEPER" 2>/dev/null || true
        wait "$VELMARO_PULSE_KEEPER" 2>/dev/null || true
        VELMARO_PULSE_KEEPER=
    fi
    local pidfile=${XDG_RUNTIME_DIR:-/nonexistent}/pulse/pid pid i
    [[ -f $pidfile ]] || return 0
    pid=$(cat "$pidfile" 2>/dev/null || true)
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 500; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.01
    done
    kill -9 "$pid" 2>/dev/null || true
}

# pulse_session NAME: a temporary folder in $work (velmaro-NAME.XXXXXX) with a private server in
# it, both gone when the calling script exits.
pulse_session() {
    work=$(mktemp -d "/tmp/velmaro-$1.XXXXXX")
    trap 'pulse_stop; rm -rf "$work"' EXIT
    pulse_start "$work/pulse"
}
