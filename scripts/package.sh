#!/usr/bin/env bash
# Sets up what is missing, then builds the Debian package tessaly_<version>_<arch>.deb from a copy of
# the sources in build/package/ and checks it with lintian. The package installs the program folder in
# /usr/lib/tessaly/, the launcher /usr/bin/tessaly, the menu entry, the icon and the manual page.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tessaly_install "${TESSALY_PACKAGES[@]}" "${TESSALY_PACKAGE_PACKAGES[@]}"
version="$(dpkg-parsechangelog -l "$TESSALY_ROOT/debian/changelog" -S Version)"
work="$TESSALY_BUILD/package"
rm -rf "$work"
mkdir -p "$work/tessaly-$version"
# The sources as the repository has them: without the build folders, screenshots and git's own files.
tar -C "$TESSALY_ROOT" --exclude=./.git --exclude='./build*' --exclude=./screenshots -cf - . |
    tar -C "$work/tessaly-$version" -xf -
echo "Building the package (log: $work/build.log)"
if ! (cd "$work/tessaly-$version" && dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
    echo "Building the package failed. The end of $work/build.log:" >&2
    tail -n 30 "$work/build.log" >&2
    exit 1
fi
package="$(ls "$work"/tessaly_"$version"_*.deb)"
echo "Checking it with lintian:"
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--allow-root)
lintian "${as_root[@]}" --display-info "$package"
echo "Package: $package"
echo "Install it with: sudo apt-get install $package"
