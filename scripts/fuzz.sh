#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build/fuzz and runs each over its committed corpus in fuzz/corpus/:
#   scripts/fuzz.sh                   a short run, 30 s per target, all at once (part of the tests)
#   scripts/fuzz.sh --long [SECONDS]  a long run, an hour per target unless told; the inputs it
#                                     finds are kept in build/fuzz/corpus/ for the next long run
# The committed corpus is never written to. Any crash, sanitizer report, hang or broken property
# fails the run; the input that caused it is kept in build/fuzz/crashes/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/fuzz

usage() {
    echo "usage: scripts/fuzz.sh [--long [SECONDS]]" >&2
    exit 2
}
mode=short
seconds=30
case $# in
0) ;;
1 | 2)
    [[ $1 == --long ]] || usage
    mode=long
    seconds=${2:-3600}
    [[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
    ;;
*) usage ;;
esac

"$top/scripts/install-deps.sh" --test
generator=()
[[ -f $build/CMakeCache.txt ]] || generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$top" -B "$build" "${generator[@]}" -DVELMARO_FUZZ=ON \
    -DBUILD_TESTING=OFF -DVELMARO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(fuzz_cues fuzz_naming fuzz_cuewriter fuzz_plan fuzz_beats)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

# Scratch files of the targets go to memory where it can be had: the cue target writes a file
# for every input.
base=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && base=/dev/shm
work=$(mktemp -d "$base/velmaro-fuzz.XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/tmp" "$build/crashes"

export TMPDIR=$work/tmp
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

declare -A max_len=([fuzz_cues]=8192 [fuzz_naming]=4096 [fuzz_cuewriter]=8192 [fuzz_plan]=8192
    [fuzz_beats]=8192)
declare -A dict=([fuzz_cues]=cues.dict [fuzz_naming]=naming.dict [fuzz_cuewriter]=cues.dict [fuzz_plan]=plan.dict
    [fuzz_beats]=beats.dict)
echo "Fuzzing ${targets[*]} for $seconds s each ($mode run)"
for t in "${targets[@]}"; do
    if [[ $mode == long ]]; then
        corpus=$build/corpus/$t
        mkdir -p "$corpus"
        cp -n "$top/fuzz/corpus/$t/"* "$corpus/"
    else
        corpus=$work/corpus/$t
        mkdir -p "$corpus"
        cp "$top/fuzz/corpus/$t/"* "$corpus/"
    fi
    "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
        -max_len="${max_len[$t]}" -dict="$top/fuzz/${dict[$t]}" -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$t-" "$corpus" >"$work/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    log=$work/$t.log
    status=0
    wait "${pids[$i]}" || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
    corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$done_line")
    if [[ $status -eq 0 ]]; then
        echo "$t: ${runs:-?} runs, ${speed:-?} exec/s, coverage ${cov:-?} edges (${ft:-?} features), corpus ${corp:-?} inputs, peak ${rss:-?} MB: no fault"
    else
        failed=1
        echo "$t: FAILED (exit status $status). The end of its report:" >&2
        tail -n 60 "$log" >&2
        ls -t "$build/crashes/$t-"* 2>/dev/null | head -n 1 | sed 's/^/input kept in /' >&2 || true
    fi
done
pids=()
if [[ $failed -ne 0 ]]; then
    echo "Fuzzing found a fault." >&2
    exit 1
fi
