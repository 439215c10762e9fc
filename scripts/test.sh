#!/usr/bin/env bash
# Sets up what is missing, builds Tessaly with its tests and runs every test with CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tessaly_install "${TESSALY_PACKAGES[@]}" "${TESSALY_TEST_PACKAGES[@]}"
# The suite runs once more under a locale that writes decimal commas.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    $sudo_cmd locale-gen >/dev/null
fi
tessaly_build -DTESSALY_BUILD_TESTS=ON
cd "$TESSALY_BUILD"
ctest --output-on-failure --parallel 2 "$@"
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --output-on-failure --parallel 2 -L locale "$@"
