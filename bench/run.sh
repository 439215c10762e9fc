#!/usr/bin/env bash
# The benchmark suite (not part of the tests): bench/run.sh [build-dir] [job-repeats] [clip-seconds]
# Runs every benchmark of a build with tests, prints one table of all figures side by side and writes
# it as a CSV file under bench/results/, so figures from two runs can be compared.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
REPEATS="${2:-5}"
CLIP_SECONDS="${3:-20}"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$ROOT/bench/results"
CSV="$ROOT/bench/results/$(date -u +%Y%m%d-%H%M%S).csv"
RAW="$(mktemp)"
trap 'rm -f "$RAW"' EXIT

# Adding a folder of 2,000 clips, and holding and reordering 10,000 rows (clips cached in
# ~/.cache/tessaly-bench/).
"$BUILD/bench/bench_add_folder" 2000 10000 | tee -a "$RAW"
# A whole job under the default MP4 and the AVI MPEG-4 profile: four grainy clips through Start against
# the same encoder commands run bare and against one ffmpeg pass that joins them; the joining stage's
# share, SSIM of both outputs, peak memory, the job output's markers, temp bytes per minute.
"$BUILD/bench/bench_job" "$REPEATS" 10 | tee -a "$RAW"
# Every shipped profile at its preselected choices: job time, output size per minute and SSIM.
"$BUILD/bench/bench_profiles" 10 | tee -a "$RAW"
# Joining without re-encoding: four 1920x1080 clips of one form, then with one of another form.
"$BUILD/bench/bench_copy_join" 3 "$CLIP_SECONDS" | tee -a "$RAW"
# 300 clips through the add-files dialog: when the rows show and when the last picture does, with the
# picture cache empty and full (clips cached in ~/.cache/tessaly-bench/).
"$BUILD/bench/bench_pictures" 300 10 | tee -a "$RAW"
# The encoder's peak memory joining 10, 100 and 300 rows, and the output's length against the rows'.
"$BUILD/bench/bench_join_memory" | tee -a "$RAW"

{
    echo "measure,value,unit,goal"
    awk -F'\t' '$1 == "RESULT" { printf "\"%s\",%s,%s,\"%s\"\n", $2, $3, $4, $5 }' "$RAW"
} > "$CSV"

echo
printf '%-42s %12s  %-6s %s\n' "Measure" "Value" "Unit" "Goal"
awk -F'\t' '$1 == "RESULT" { printf "%-42s %12s  %-6s %s\n", $2, $3, $4, $5 }' "$RAW"
echo
echo "Written to $CSV"
