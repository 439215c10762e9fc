#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one in turn for a bounded time.
#   fuzz/run.sh [seconds per target, default 60] [target...]   (default: every target)
# Seeds come from fuzz/corpus/<target>/ and are never written; what a run learns goes to
# <build>/fuzz/run/<target>/corpus, and an input that breaks a target to .../artifacts/.
# The build folder is build-fuzz in the source folder, or $TESSALY_FUZZ_BUILD.
set -euo pipefail
seconds="${1:-60}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSALY_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja -DTESSALY_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

failed=0
summary=()
for target in "${targets[@]}"; do
    work="$build/fuzz/run/$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    echo "== $target: $seconds s"
    status=0
    # One job, one worker: the machine is shared. A run slower than 10 s per input counts as a hang.
    (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -jobs=1 -workers=1 -timeout=10 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$root/fuzz/corpus/$target") || status=$?
    log="$work/fuzz-0.log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|Property broken|artifact_prefix|Test unit written)' "$log" || true
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    took="$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -n 1)"
    result="ok"
    if [ "$status" -ne 0 ]; then
        result="FAILED (see $log)"
        failed=1
    fi
    summary+=("$(printf '%-16s %8s s %12s runs  %s' "$target" "${took:-?}" "${runs:-?}" "$result")")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
