#!/usr/bin/env bash
# Installs what Tessaly needs on Debian 12 (only what is missing), then configures and builds it in
# ./build. Sourced by run.sh and test.sh.
set -euo pipefail

TESSALY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TESSALY_BUILD="${TESSALY_BUILD:-$TESSALY_ROOT/build}"

# Build and run time: compiler, CMake, the fast linker lld, Qt 6, FFmpeg (the encoder kelto works with it), MediaInfo,
# libjpeg, the help compiler, a viewer that opens the help file and xdg-open, which hands it the file,
# and Liberation Sans, whose widths keep the windows' fixed layouts as drawn where the Windows fonts
# are missing.
TESSALY_PACKAGES=(build-essential cmake ninja-build pkg-config lld
    qt6-base-dev qt6-svg-dev libgl-dev
    ffmpeg libmediainfo-dev libjpeg62-turbo-dev fp-utils xchm xdg-utils fonts-liberation2)
# Tests: clips are made with ffmpeg, outputs checked with the mediainfo tool, a decimal-comma locale,
# a session bus of their own for the desktop signals (dbus-run-session), and appstreamcli, which checks
# the software centres' entry.
TESSALY_TEST_PACKAGES=(mediainfo locales dbus-daemon appstream)
# The Debian package (scripts/package.sh): Debian's package build tools and its checker.
TESSALY_PACKAGE_PACKAGES=(debhelper dpkg-dev lintian)
# Screenshots: a virtual X screen (scripts/screenshots.sh).
TESSALY_SCREENSHOT_PACKAGES=(xvfb xauth)

# Finds how to run COMMAND (a shell command that installs WHAT) as root and leaves the prefix in
# TESSALY_ROOT_PREFIX: none for root, sudo when it works (asking for the password first, on the
# terminal). Without either, stops with one message naming WHAT and the one command to run as root.
tessaly_as_root() {
    local what="$1" command="$2"
    if [ "$(id -u)" -eq 0 ]; then
        TESSALY_ROOT_PREFIX=()
    elif command -v sudo >/dev/null 2>&1 && sudo -v; then
        TESSALY_ROOT_PREFIX=(sudo)
    else
        {
            echo "Tessaly's set-up needs $what, which only root can install."
            echo "Neither root nor sudo is available to the user $(id -un). Run this one command (it asks for"
            echo "the root password), then start this script again:"
            echo "    su -c '$command'"
        } >&2
        exit 1
    fi
}

# Installs the Debian packages among the arguments that are missing. apt's output goes to a log; only
# a summary is shown, and the log's end when something fails.
tessaly_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local apt="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
    tessaly_as_root "the Debian packages ${missing[*]}" "$apt"
    local log="$TESSALY_BUILD/setup-packages.log"
    mkdir -p "$TESSALY_BUILD"
    echo "Installing ${#missing[@]} packages: ${missing[*]} (log: $log)"
    if ! "${TESSALY_ROOT_PREFIX[@]}" sh -c "$apt" >"$log" 2>&1; then
        echo "Installing the packages failed. The end of $log:" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
    echo "Installing ${#missing[@]} packages: done"
}

# Configures (saying only what needs attention) and builds.
tessaly_build() {
    cmake -S "$TESSALY_ROOT" -B "$TESSALY_BUILD" -G Ninja --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$TESSALY_BUILD" --parallel
}
