#!/usr/bin/env bash
# Installs what Tessaly needs on Debian 12 (only what is missing), then configures and builds it in
# ./build. Sourced by run.sh and test.sh.
set -euo pipefail

TESSALY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TESSALY_BUILD="${TESSALY_BUILD:-$TESSALY_ROOT/build}"

# Build and run time: compiler, CMake, Qt 6, MEncoder, MediaInfo, libjpeg, the help compiler, and
# Liberation Sans, whose metrics keep the windows' fixed layouts as drawn where Windows fonts are missing.
TESSALY_PACKAGES=(build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev
    mencoder libmediainfo-dev libjpeg62-turbo-dev fp-utils fonts-liberation2)
# Tests: clips are made with ffmpeg, outputs checked with the mediainfo tool, a decimal-comma locale.
TESSALY_TEST_PACKAGES=(ffmpeg mediainfo locales)
# Screenshots: a virtual X screen (scripts/screenshots.sh).
TESSALY_SCREENSHOT_PACKAGES=(xvfb xauth)

tessaly_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tessaly_build() {
    cmake -S "$TESSALY_ROOT" -B "$TESSALY_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$TESSALY_BUILD" --parallel
}
