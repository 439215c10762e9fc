#!/usr/bin/env bash
# Sets up what is missing, builds Tessaly with its tests and runs every test with CTest: once as the
# environment says, the locale tests once more under a locale that writes decimal commas, and the
# locale and name tests once more with no locale at all (POSIX), where file names outside ASCII must
# still work.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tessaly_install "${TESSALY_PACKAGES[@]}" "${TESSALY_TEST_PACKAGES[@]}"
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    make_locale="sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen && locale-gen"
    tessaly_as_root "the locale de_DE.UTF-8" "$make_locale"
    "${TESSALY_ROOT_PREFIX[@]}" sh -c "$make_locale" >/dev/null
fi
tessaly_build -DTESSALY_BUILD_TESTS=ON
cd "$TESSALY_BUILD"
failed=()
ctest --output-on-failure --no-label-summary --parallel 2 "$@" || failed+=("as the environment says")
LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --output-on-failure --no-label-summary --parallel 2 -L locale "$@" ||
    failed+=("under de_DE.UTF-8")
unset_locale=(-u LANG -u LANGUAGE)
for name in $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p'); do
    unset_locale+=(-u "$name")
done
env "${unset_locale[@]}" ctest --output-on-failure --no-label-summary --parallel 2 -L 'locale|names' "$@" ||
    failed+=("with no locale")
if [ ${#failed[@]} -gt 0 ]; then
    printf 'Tests failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "All tests passed in every locale."
