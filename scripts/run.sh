#!/usr/bin/env bash
# Sets up what is missing, builds Tessaly and starts it; arguments go on to the program (files,
# folders, or one .tmp list file to add to the task list). Tessaly is a desktop program: it needs a
# desktop session (X11 or Wayland) to show its window.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tessaly_install "${TESSALY_PACKAGES[@]}"
tessaly_build -DTESSALY_BUILD_TESTS=OFF
program="$TESSALY_BUILD/Tessaly/Tessaly"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    {
        echo "Tessaly is built in $TESSALY_BUILD/Tessaly/, but there is no desktop session here to show"
        echo "its window (neither DISPLAY nor WAYLAND_DISPLAY is set). Run this script again from a"
        echo "terminal on your desktop, or start $program there."
    } >&2
    exit 1
fi
exec "$program" "$@"
