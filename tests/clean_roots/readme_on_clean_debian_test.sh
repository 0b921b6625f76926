#!/usr/bin/env bash
# The README's set-up as a new user meets it, on machines that carry nothing but the base system:
# - in a clean Debian 12 root and a clean Debian 13 root, a copy of the checkout:
#   `scripts/install-deps` installs every package the build and the tests need, by names that
#   release has, and the tests' configure step finds them all;
# - the Debian 12 root is a machine some point releases behind the archive: libraries the arm64
#   build needs are installed at versions the archive no longer carries. There
#   `scripts/install-deps arm64`, as `scripts/test` runs it first, sets up the arm64 libraries
#   beside the machine's own, which follow the archive, and `scripts/package-deb arm64` makes
#   the arm64 .deb for Debian 12;
# - in the Debian 13 root, the README's first command, `scripts/run`, builds the kiosk and opens
#   its window with the shipped records;
# - the .deb built there says it is for Debian 13, installs with apt, and its kiosk starts from
#   the package's files and ends with status 0;
# - there `scripts/package-deb arm64` makes the arm64 .deb for Debian 13.
# The Debian 13 .debs made there, the kiosk's for amd64 and arm64 and the session's, are copied into
# DEB_FOLDER.
#
# Usage: readme_on_clean_debian_test.sh SOURCE_DIR CLOSE_WINDOW DEB_FOLDER
# Needs root, for the clean roots, and an X display in DISPLAY.
set -uo pipefail
source_dir=$(realpath "$1") close_window=$(realpath "$2") deb_folder=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=clean_root.sh
source "$here/clean_root.sh"
# shellcheck source=../copy_checkout.sh
source "$here/../copy_checkout.sh"
report_name="clean Debian"

# Runs `command` in the checkout in `root`, its output in `log`; shows the log's end on failure.
in_checkout() {  # root, log, command
    in_root "$1" bash -c "cd /root/velkorand-kiosk && $3" >"$2" 2>&1 ||
        { echo "--- the end of $(basename "$2")"; tail -n 30 "$2"; return 1; }
}

# Libraries of a machine behind the archive: the archive's packages repacked a step lower
# (VERSION~stale sorts before VERSION), installed over the root's own.
stale_libraries=(zlib1g libpng16-16 libexpat1)
install_stale() {  # root
    in_root "$1" bash -c 'set -e
        apt-get update
        mkdir /tmp/stale && cd /tmp/stale
        apt-get download "$@"
        for deb in ./*.deb; do
            dpkg-deb -R "$deb" tree
            sed -i "s/^Version: .*/&~stale/" tree/DEBIAN/control
            dpkg-deb -b tree "${deb%.deb}~stale.deb"
            rm -rf tree "$deb"
        done
        dpkg -i ./*~stale.deb
        cd / && rm -rf /tmp/stale' stale "${stale_libraries[@]}" >"$work/stale.log" 2>&1 ||
        { tail -n 20 "$work/stale.log"; return 1; }
    local stale
    stale=$(in_root "$1" dpkg-query -W -f='${Version}\n' "${stale_libraries[@]}" |
        grep -c '~stale$')
    ((stale == ${#stale_libraries[@]}))
}
# Each library of two architectures is one version, the archive's.
follows_archive() {  # root
    local library native arm64
    for library in "${stale_libraries[@]}"; do
        native=$(in_root "$1" dpkg-query -W -f='${Version}' "$library:$(dpkg --print-architecture)")
        arm64=$(in_root "$1" dpkg-query -W -f='${Version}' "$library:arm64")
        [[ $native != *~stale && $native == "$arm64" ]] ||
            { echo "$library: $native here, $arm64 for arm64"; return 1; }
    done
}

for release in bookworm trixie; do
    root="$work/$release"
    check "a clean $release root" open_root "$release" "$root"
    copy_checkout "$source_dir" "$root/root/velkorand-kiosk"
    if [[ $release == bookworm ]]; then
        check "bookworm: libraries at versions the archive no longer carries" install_stale "$root"
        check "bookworm: scripts/install-deps arm64, behind the archive" \
            in_checkout "$root" "$work/$release-deps.log" "scripts/install-deps arm64"
        check "bookworm: the machine's libraries follow the archive, arm64's beside them" \
            follows_archive "$root"
    else
        check "$release: scripts/install-deps" in_checkout "$root" "$work/$release-deps.log" \
            scripts/install-deps
    fi
    check "$release: the tests' configure step finds everything" \
        in_checkout "$root" "$work/$release-configure.log" \
        "cmake -S . -B build-test -DKIOSK_WARNINGS_AS_ERRORS=ON"
done

# Debian 12's arm64 .deb, made on the machine that was behind the archive.
root="$work/bookworm"
check "bookworm: scripts/package-deb arm64" in_checkout "$root" "$work/bookworm-arm64.log" \
    "scripts/package-deb arm64"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
    "$root/root/velkorand-kiosk/build-deb-arm64/CMakeCache.txt")
packages="$root/root/velkorand-kiosk/build-deb-arm64/package"
bookworm_deb=$(cd "$packages" && echo velkorand-kiosk_*.deb)
check "bookworm: the arm64 .deb says it is for Debian 12 ($bookworm_deb)" \
    test "$bookworm_deb" == "velkorand-kiosk_$version+deb12_arm64.deb"
check "bookworm: the arm64 .deb is for arm64" \
    test "$(dpkg-deb -f "$packages/$bookworm_deb" Architecture)" == arm64

# Debian 13: the README's first command, until the window shows the shipped records.
root="$work/trixie"
in_root "$root" bash -c "cd /root/velkorand-kiosk && exec scripts/run" >"$work/run.log" 2>&1 &
kiosk_pid=$!
if main=$(window_named 1200 "Velkorand Escaperoom"); then
    sleep 0.5
    check "trixie: scripts/run starts the kiosk in its package tree" grep -qx \
        "Using package directory: /root/velkorand-kiosk/build/package/share/velkorand-kiosk" \
        "$work/run.log"
    check "trixie: the kiosk loads the shipped records" \
        grep -qx "Loaded 12 entries from data file" "$work/run.log"
    check "trixie: the kiosk of scripts/run ends with status 0" close_and_expect_status_0 "$main"
else
    check "trixie: scripts/run opens the kiosk's window" false
    tail -n 30 "$work/run.log"
fi

# Debian 13: the .deb of that build, installed with apt.
check "trixie: cpack makes the .deb" in_checkout "$root" "$work/cpack.log" "cd build && cpack"
deb=$(cd "$root/root/velkorand-kiosk/build" && echo velkorand-kiosk_*_amd64.deb)
check "trixie: the .deb says it is for Debian 13 ($deb)" \
    test "$deb" == "velkorand-kiosk_$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
        "$root/root/velkorand-kiosk/build/CMakeCache.txt")+deb13_amd64.deb"
mkdir -p "$deb_folder" && cp "$root/root/velkorand-kiosk/build/"velkorand-kiosk*.deb "$deb_folder/"
check "trixie: apt installs the .deb" in_checkout "$root" "$work/apt.log" \
    "apt-get install -y ./build/$deb"
in_root "$root" velkorand-kiosk >"$work/out" 2>"$work/err" &
kiosk_pid=$!
if main=$(window_named 30 "Velkorand Escaperoom"); then
    sleep 0.5
    check "trixie: the installed kiosk reads the package's files" \
        log_is "$(good_start_log /etc/velkorand-kiosk)"
    check "trixie: the installed kiosk ends with status 0" close_and_expect_status_0 "$main"
    check "trixie: nothing on standard error" test ! -s "$work/err"
else
    check "trixie: the installed kiosk opens its window" false
    cat "$work/out" "$work/err"
fi

# Debian 13's arm64 .deb, cross-built as README says.
check "trixie: scripts/package-deb arm64" in_checkout "$root" "$work/arm64.log" \
    "scripts/package-deb arm64"
arm64_deb=$(cd "$root/root/velkorand-kiosk/build-deb-arm64/package" && echo velkorand-kiosk_*.deb)
check "trixie: the arm64 .deb says it is for Debian 13 ($arm64_deb)" \
    test "$arm64_deb" == "${deb%_amd64.deb}_arm64.deb"
cp "$root/root/velkorand-kiosk/build-deb-arm64/package/$arm64_deb" "$deb_folder/"

report
