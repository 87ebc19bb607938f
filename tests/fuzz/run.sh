#!/usr/bin/env bash
# Runs the fuzz targets of a fuzzing build (make fuzz): each for SECONDS, starting from its seeds and
# the corpus earlier runs left in the build, with a hang over 10 s, a leak, a sanitizer report or an
# allocation over 2 GB counted as a crash. Prints the executions and the coverage each target reached
# and fails when any target found something; the input that did it is kept under
# BUILD/fuzz-artifacts/<target>/ (fix the reader, then add the input to tests/fuzz/regressions/<target>/).
# FUZZ_JOBS targets run at a time (default: one per processor), each for its full SECONDS.
#
#   tests/fuzz/run.sh BUILD SECONDS [target...]     (no target: all of them)
set -uo pipefail
build=$1
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for t in "$build"/tests/fuzz/fuzz_*; do
        [ -x "$t" ] && targets+=("$(basename "$t" | sed 's/^fuzz_//')")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside the system libraries we call (HDF5) are theirs; ours are still reported.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-suppressions.txt:print_suppressions=0"

jobs=${FUZZ_JOBS:-$(nproc)}

# Runs one target; its exit code goes to its .rc file beside its log. The time-out is there for
# hangs: a small scan file may declare a large grid (9,002 x 3 points from 1.9 KB), whose points take
# about 3 s to make and free under ASan on a loaded machine, and one second called that a fault.
fuzz_one() {
    local t=$1
    local corpus="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t" log="$build/fuzz-logs/$t.log"
    mkdir -p "$corpus" "$artifacts"
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "$build/fuzz-seeds/$t" >"$log" 2>&1
    echo $? >"$build/fuzz-logs/$t.rc"
}

mkdir -p "$build/fuzz-logs"
running=0
for t in "${targets[@]}"; do
    rm -f "$build/fuzz-logs/$t.rc"
    if [ $running -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    fuzz_one "$t" &
    running=$((running + 1))
done
wait

failed=()
printf '%-20s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for t in "${targets[@]}"; do
    log="$build/fuzz-logs/$t.log"
    rc=$(cat "$build/fuzz-logs/$t.rc" 2>/dev/null || echo "none")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    status=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -1)
    cov=$(echo "$status" | awk '{print $2}')
    ft=$(echo "$status" | awk '{print $4}')
    corp=$(echo "$status" | awk '{print $6}')
    result=ok
    if [ "$rc" != 0 ]; then
        result="FAILED (exit $rc): $(grep -m1 -E 'ERROR|runtime error|SUMMARY' "$log"), see $log"
        failed+=("$t")
    fi
    printf '%-20s %12s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: ${failed[*]} found faults; the inputs are in $build/fuzz-artifacts/"
    exit 1
fi
