# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the test and benchmark scripts: a private audio server (started by
# scripts/pulse-server.sh) with a null sink "velnull", the default, and a second one, "velrec",
# that the audio output's test records alone (loading a sink while tests run would send every
# client an event, some of them while they exit).
#   pulse_start DIR           starts it with its files below DIR and exports its environment
#   pulse_stop                stops it by its pids and waits until it is gone
#   pulse_session NAME [VAR]  a temporary folder (velmaro-NAME.XXXXXX) with a server in it, its
#                             path stored in the variable VAR; both are gone when the calling
#                             script exits, after which any EXIT trap set before still runs

VELMARO_PULSE_SERVER_SCRIPT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pulse-server.sh

pulse_start() {
    local out line
    out=$("$VELMARO_PULSE_SERVER_SCRIPT" start "$1" velnull velrec) || return 1
    while IFS= read -r line; do
        export "${line?}"
    done <<<"$out"
}

# Never fails: it runs from EXIT traps under "set -e", where a failing command would end the
# trap early and leave the server running.
pulse_stop() {
    [[ -n ${VELMARO_PULSE_DIR:-} ]] || return 0
    "$VELMARO_PULSE_SERVER_SCRIPT" stop "$VELMARO_PULSE_DIR" || true
    VELMARO_PULSE_DIR=
}

pulse_session() {
    # Locals named so that no caller's VAR is one of them.
    local pulse_folder_ pulse_previous_
    pulse_folder_=$(mktemp -d "/tmp/velmaro-$1.XXXXXX") || return 1
    [[ -z ${2:-} ]] || printf -v "$2" '%s' "$pulse_folder_"
    # trap -p prints the trap as a command that sets it again; what it sets is the old action.
    pulse_previous_=$(trap -p EXIT)
    pulse_previous_=${pulse_previous_#"trap -- "}
    pulse_previous_=${pulse_previous_%" EXIT"}
    eval "pulse_previous_=${pulse_previous_:-''}"
    # shellcheck disable=SC2064 # the folder is known now, and quoted for the trap
    trap "pulse_stop; rm -rf -- $(printf '%q' "$pulse_folder_")${pulse_previous_:+; $pulse_previous_}" EXIT
    pulse_start "$pulse_folder_/pulse"
}
