#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, makes a release build with the benchmarks, starts a private audio
# server, runs every benchmark and prints one table: each figure beside its reference measured
# in the same run, the ratio, the aim and whether it was met. Each benchmark's own report goes to
# build/bench/logs/. Extra arguments name the benchmarks to run (browser audio app desktop
# render loudness beats).
# Exits non-zero when a figure has no measurement (a row that says so) or a benchmark did not
# finish: a missing figure is never a figure met.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/bench
logs=$build/logs

benches=(browser audio app desktop render loudness beats)
[[ $# -gt 0 ]] && benches=("$@")
for b in "${benches[@]}"; do
    case $b in
    browser | audio | app | desktop | render | loudness | beats) ;;
    *)
        echo "usage: scripts/bench.sh [browser|audio|app|desktop|render|loudness|beats]..." >&2
        exit 2
        ;;
    esac
done

"$top/scripts/install-deps.sh" --bench >&2
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMARO_SANITIZE=OFF \
    -DBUILD_TESTING=ON -DVELMARO_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target velmaro bench_browser bench_audio \
    bench_app bench_desktop bench_minimal_window bench_render bench_loudness bench_beats >&2

source "$top/scripts/pulse.sh"
pulse_session bench work

rm -rf "$logs"
mkdir -p "$logs"
rows=$work/rows
: >"$rows"

# Each benchmark runs under a time bound; timeout ends its whole process group. Exit status 3
# is a benchmark's own "some figures have no measurement" (bench/support/tablerow.h): its rows
# say which. Any other failure is a benchmark that did not finish, and gets a row of its own.
failed=0
run() {
    local name=$1 limit=$2
    shift 2
    echo "bench.sh: running $name (at most $limit s)" >&2
    local status=0
    timeout -k 5 "$limit" "$@" >"$logs/$name.txt" 2>"$logs/$name.err" || status=$?
    grep -v '^@row' "$logs/$name.txt" >&2 || true
    grep '^@row' "$logs/$name.txt" | cut -f2- >>"$rows" || true
    if [[ $status -ne 0 ]]; then
        failed=1
        if [[ $status -ne 3 ]]; then
            printf '%s\t%s\t-\t-\t-\t-\t%s\n' "$name" "did not finish (exit $status)" \
                "NO (see $logs/$name.err)" >>"$rows"
        fi
    fi
}

for b in "${benches[@]}"; do
    case $b in
    browser) run bench_browser 180 env QT_QPA_PLATFORM=offscreen "$build/bench/browser/bench_browser" ;;
    audio) run bench_audio 300 "$build/bench/audio/bench_audio" ;;
    app) run bench_app 200 env QT_QPA_PLATFORM=offscreen "$build/bench/app/bench_app" ;;
    # A private session bus, as a desktop has; it ends with the benchmark.
    desktop) run bench_desktop 300 dbus-run-session -- "$build/bench/desktop/bench_desktop" ;;
    # Minutes of Rubber Band's finer engine: the reference alone renders fifteen minutes of music.
    render) run bench_render 900 "$build/bench/render/bench_render" ;;
    loudness) run bench_loudness 120 "$build/bench/loudness/bench_loudness" ;;
    beats) run bench_beats 120 "$build/bench/beats/bench_beats" ;;
    esac
done

echo >&2
echo "Velmaro benchmarks, $(date +%Y-%m-%d), $(nproc) processors ($(uname -m)), release build"
awk -F '\t' '
    BEGIN { c = split("figure|value|same-run reference|ratio|aim|samples|met", head, "|") }
    { n++; for (i = 1; i <= c; i++) { cell[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
    END {
        for (i = 1; i <= c; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
        line = "|"; rule = "|"
        for (i = 1; i <= c; i++) {
            line = line sprintf(" %-" w[i] "s |", head[i])
            dashes = ""; for (k = 0; k < w[i]; k++) dashes = dashes "-"
            rule = rule " " dashes " |"
        }
        print line; print rule
        for (r = 1; r <= n; r++) {
            line = "|"
            for (i = 1; i <= c; i++) line = line sprintf(" %-" w[i] "s |", cell[r, i])
            print line
        }
    }' "$rows"

# A row without a measurement fails the run even if its benchmark's status was lost.
if grep -q 'no measurement' "$rows"; then
    failed=1
fi
if [[ $failed -ne 0 ]]; then
    echo "bench.sh: some figures have no measurement or a benchmark did not finish" >&2
    exit 1
fi
