#!/usr/bin/env bash
# Sets up what is missing, builds Tessaly and starts it; arguments go on to the program (files,
# folders, or one .tmp list file to add to the task list).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tessaly_install "${TESSALY_PACKAGES[@]}"
tessaly_build -DTESSALY_BUILD_TESTS=OFF
exec "$TESSALY_BUILD/Tessaly/Tessaly" "$@"
