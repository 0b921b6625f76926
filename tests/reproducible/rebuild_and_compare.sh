#!/usr/bin/env bash
# Rebuilds every package from a source archive of the commit (`git archive`), unpacked in
# another folder, and compares it byte for byte with the same package built from the checkout:
# the second build runs at another time, with another umask, time zone and locale, as
# reproducible-builds.org's reprotest varies them. The libraries the self-contained packages
# carry are built once (scripts/bundled-libraries keeps them), so only the kiosk is built again.
# A checkout with changes not yet committed, or one without git, is copied instead of archived,
# with the date the first builds took.
#
# Usage: rebuild_and_compare.sh SOURCE_DIR DEB_BUILD PORTABLE_BUILD WINDOWS_BUILD
# Each build folder is one that scripts/package-deb, package-portable and package-windows made.
set -uo pipefail
source_dir=$(realpath "$1")
first_builds=("$(realpath "$2")" "$(realpath "$3")" "$(realpath "$4")")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=compare_packages.sh
source "$here/compare_packages.sh"
# shellcheck source=../copy_checkout.sh
source "$here/../copy_checkout.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

second="$work/rebuild/in/another/folder/velkorand-kiosk"
mkdir -p "$second"
umask 0002
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 &&
    [[ -z $(git -C "$source_dir" status --porcelain) ]]; then
    echo "second build: from git archive of $(git -C "$source_dir" rev-parse --short HEAD)"
    git -C "$source_dir" archive --format=tar HEAD | tar -x -C "$second"
else
    echo "second build: from a copy of the checkout, which has changes not committed or no git"
    copy_checkout "$source_dir" "$second"
    SOURCE_DATE_EPOCH=$(cat "${first_builds[0]}/source-date-epoch")
    export SOURCE_DATE_EPOCH
fi

# The second build's surroundings differ from the first's wherever a package could take them in,
# and it compiles every file itself, never from a compiler cache the first build filled.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export TZ=Pacific/Kiritimati LC_ALL=C LANG=C LANGUAGE=
passed=0 failed=0
count() { if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi; }
sums_check() {  # the folder of the first packages, the second build's SHA256SUMS
    (cd "$1" && sha256sum --quiet -c "$2") || { echo "SHA256SUMS: $2 does not match $1"; return 1; }
}
rebuild() {  # the package script, the first build folder
    local script=$1 first_build=$2 log="$work/$1.log"
    if ! "$second/scripts/$script" "$second/build" >"$log" 2>&1; then
        echo "$script failed in the second folder:"
        tail -n 30 "$log"
        failed=$((failed + 1))
        return
    fi
    local package
    for package in "$first_build"/package/*.deb "$first_build"/package/*.tar.gz \
        "$first_build"/package/*.zip "$first_build"/package/*.exe; do
        [[ -e $package ]] || continue
        count compare_packages "$package" "$second/build/package/$(basename "$package")"
    done
    # The checksums written beside the second build's packages check the first's.
    count sums_check "$first_build/package" "$second/build/package/SHA256SUMS"
    rm -rf "$second/build"
}
rebuild package-deb "${first_builds[0]}"
rebuild package-portable "${first_builds[1]}"
rebuild package-windows "${first_builds[2]}"

echo "rebuilds: $passed passed, $failed failed"
((failed == 0))
