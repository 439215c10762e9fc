#!/usr/bin/env bash
# Sets up what is missing, builds Tessaly and renders its windows into PNG files in screenshots/
# (main window with the welcome panel, About, Output Settings and Settings dialogs) on a virtual
# X screen, so no desktop is needed. Arguments go on to the build's configure step.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tessaly_install "${TESSALY_PACKAGES[@]}" "${TESSALY_SCREENSHOT_PACKAGES[@]}"
tessaly_build -DTESSALY_BUILD_TESTS=OFF "$@"
mkdir -p "$TESSALY_ROOT/screenshots"
status=0
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" \
    "$TESSALY_BUILD/tools/tessaly_screenshots" "$TESSALY_ROOT/screenshots" "$TESSALY_BUILD/Tessaly" || status=$?
echo "Screenshots in $TESSALY_ROOT/screenshots:"
ls -1 "$TESSALY_ROOT/screenshots"
# Non-zero when a window could not be shot; the others are written all the same.
exit $status
