#!/usr/bin/env bash
# Runs each fuzz target for a number of seconds over a fresh copy of its seed corpus, then
# prints one line per target. Exits non-zero when any target found a fault.
# Usage: fuzz/run.sh BUILD_DIR SECONDS TARGET...   (FUZZ_SEED=N makes the runs repeatable)
set -uo pipefail

build=$1
seconds=$2
shift 2

root=$(cd "$(dirname "$0")/.." && pwd)
work="$build/corpus-work"
logs="$build/fuzz-logs"
artifacts="$build/fuzz-artifacts"
mkdir -p "$work" "$logs" "$artifacts" "$build/fuzz-tmp"

# The targets' scratch HOME goes here, so a crashed run leaves nothing outside the build.
export TMPDIR="$(cd "$build/fuzz-tmp" && pwd)"

# UB counts as a crash; a leak check runs at the end of each run.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"

failed=()
summary=()
for target in "$@"; do
    rm -rf "$work/$target" "$artifacts/$target-"*
    cp -r "$root/fuzz/corpus/$target" "$work/$target"
    log="$logs/$target.log"

    echo "fuzzing $target for ${seconds}s"
    "$build/fuzz/vorn-fuzz-$target" "$work/$target" \
        -dict="$root/fuzz/vorn.dict" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" ${FUZZ_SEED:+-seed=$FUZZ_SEED} >"$log" 2>&1
    rc=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corpus=$(find "$work/$target" -type f | wc -l)
    if [ $rc -eq 0 ]; then
        result=clean
    else
        result="FAILED (exit $rc, see $log)"
        failed+=("$target")
        grep -m1 -E 'ERROR|vorn-fuzz:|runtime error|SUMMARY' "$log" || true
    fi
    summary+=("$(printf '%-12s %8s runs %7s exec/s  cov %6s  corpus %5s  %s' "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" "$corpus" "$result")")
done

echo
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $artifacts)"
    exit 1
fi
