#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test against a private audio server, then a short fuzz run (scripts/fuzz.sh). Extra
# arguments go to ctest (-R NAME, say), and leave the fuzz run out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/test

"$top/scripts/install-deps.sh" --test
"$top/scripts/build.sh" "$build" -DVELMARO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

source "$top/scripts/pulse.sh"
pulse_session test

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_ASSUME_STDERR_HAS_CONSOLE=1

# A selection of tests (extra arguments) is a quick look: the fuzzers run only with the whole suite.
if [[ $# -eq 0 ]]; then
    echo "A short fuzz run of the cue reader, the cue writer, the naming rules and the plan reader."
    "$top/scripts/fuzz.sh"
    echo "Fuzzing passed."
fi

ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
