#!/usr/bin/env bash
# Runs every fuzz target built in BUILD for SECONDS, all at once, on its seeds and on what
# earlier runs found. The seeds in tests/fuzz/corpus stay as they are: new inputs go to
# BUILD/fuzz-corpus/<target>, faults to BUILD/fuzz-findings/<target>. Prints the executions
# each target reached and fails when any target found a fault.
# Usage: scripts/fuzz.sh BUILD SECONDS
set -euo pipefail
build=$(cd "${1:?usage: fuzz.sh BUILD SECONDS}" && pwd)
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
seeds=$root/tests/fuzz/corpus

# The editor target saves with fsync: a memory file system keeps that cheap.
scratch=$(mktemp -d "${FUZZ_TMPDIR:-/dev/shm}/flowe-fuzz.XXXXXX" 2>/dev/null ||
          mktemp -d "$build/fuzz-tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

targets=()
for bin in "$build"/tests/fuzz/fuzz_*; do
    name=${bin##*/fuzz_}
    [[ -f $bin && -x $bin && $name != replay_* ]] && targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no fuzz targets in $build/tests/fuzz (configure with -DFLOWE_FUZZ=ON)" >&2
    exit 1
fi

# Each target alone writes its corpus folder, so it never reads the folder back for what
# other processes found (-reload=0): that listing would only take time from its runs.
declare -A pids
for name in "${targets[@]}"; do
    mkdir -p "$build/fuzz-corpus/$name" "$build/fuzz-findings/$name" "$build/fuzz-logs"
    TMPDIR=$scratch "$build/tests/fuzz/fuzz_$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -reload=0 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name/" \
        "$build/fuzz-corpus/$name" "$seeds/$name" >"$build/fuzz-logs/$name.log" 2>&1 &
    pids[$name]=$!
done

failed=0
printf '%-14s %14s  %s\n' target executions result
for name in "${targets[@]}"; do
    status=0
    wait "${pids[$name]}" || status=$?
    log=$build/fuzz-logs/$name.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -eq 0 ]; then
        result=ok
    else
        failed=1
        artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
        result="FOUND a fault (status $status): ${artifact:-see $log}"
    fi
    printf '%-14s %14s  %s\n' "$name" "${runs:-?}" "$result"
done
exit $failed
