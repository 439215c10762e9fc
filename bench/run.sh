#!/bin/sh
# Runs the benchmarks of a build directory: bench/run.sh [build-dir]
set -e
BUILD=${1:-build}
export QT_QPA_PLATFORM=offscreen

# ---- Adding a folder (bench_add_folder) ----
# 2,000 clips of 0.2 s, 64x48, made once into ~/.cache/tessaly-bench/; compared with one mediainfo run.
"$BUILD/bench/bench_add_folder" 2000

# ---- A whole job (bench_job) ----
# Four clips of 20 s (made once into ~/.cache/tessaly-bench/), five runs through Start and bare.
"$BUILD/bench/bench_job" 5 20
