#!/usr/bin/env bash
# Lists the libraries in a package, those it carries (shared libraries, DLLs) and those linked
# into its programs (each archive the linker's map of a program took members from), and fails
# on one whose licence the package does not carry. A library this test does not know fails
# too: name its licence here once the package carries it. A library built from a Debian source
# package must be listed in the licences' sources.txt: its source package, version and the
# SHA-256 of its original tarball.
#
# Usage: package_licenses_test.sh PACKAGE BUILD_FOLDER
# PACKAGE is a .deb, a portable .tar.gz or a Windows .zip; BUILD_FOLDER the build that made it,
# with the programs' link maps (velkorand-kiosk.map, velkorand-check.map, and velkorand-page.map
# for a package that carries the page).
set -uo pipefail
package=$(realpath "$1") build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The licence folder each library's licence stands in; "-" for none: the kiosk's own code; the
# C library's own parts (libc_nonshared.a), which come with the machine's C library under its
# licence's exception for system libraries; and the compiler's helper routines (libgcc.a: on
# arm64 its atomic operations), under GCC's runtime library exception; as in every program on
# the machine.
licence_of() {  # a library's path or file name
    case $1 in
        libkiosk_*.a | CMakeFiles/*/objects.a | */*-linux-gnu/libc_nonshared.a | \
            */*-linux-gnu/lib/libc_nonshared.a | */libgcc.a) echo - ;;
        */lib/gcc*/*/libstdc++*.a | */lib/gcc*/*/libgcc_*.a | */lib/gcc*/*/libsupc++.a | \
            libstdc++-6.dll | libgcc_s_seh-1.dll) echo gcc-runtime ;;
        */x86_64-w64-mingw32/lib/*.a | libwinpthread-1.dll) echo mingw-w64-runtime ;;
        */libtcl8.6.a | */libtclstub8.6.a | */libtcl86.dll.a | */libtclstub86.a | tcl86.dll) echo tcl ;;
        */libtk8.6.a | */libtkstub8.6.a | */libtk86.dll.a | */libtkstub86.a | tk86.dll) echo tk ;;
        */libicuuc.a | */libicudata.a | */libsicuuc.a | */libsicudt.a) echo icu ;;
        */libspng_static.a) echo libspng ;;
        */libpixman-1.a) echo pixman ;;
        */libz.a | zlib1.dll) echo zlib ;;
        */libmosquitto_static.a) echo mosquitto ;;
        *) return 1 ;;
    esac
}

# The Debian source package a library built for the package comes from.
source_of() {  # licence folder
    case $1 in
        tcl) echo tcl8.6 ;;
        tk) echo tk8.6 ;;
        icu | libspng | pixman | zlib | mosquitto) echo "$1" ;;
        *) return 1 ;;
    esac
}
listed() {  # source package
    awk -v name="$1" '/^Source: / { here = ($2 == name) }
        here && /^Version: [0-9]/ { version = 1 }
        here && /^ [0-9a-f]+ [0-9]+ [^ ]+\.orig\.tar\.[a-z0-9]+$/ { original = 1 }
        END { exit !(version && original) }' "$licences/sources.txt" 2>/dev/null
}

tree="$work/tree"
mkdir -p "$tree"
case $package in
    *.deb) dpkg-deb -x "$package" "$tree" ;;
    *.tar.gz) tar -xzf "$package" -C "$tree" ;;
    *.zip) unzip -q "$package" -d "$tree" ;;
esac
licences=$(find "$tree" -type d -name licenses | head -n 1)

libraries=()
maps=("$build"/velkorand-kiosk.map "$build"/velkorand-check.map)
# The machine's own page, in the .deb alone.
if [[ -n $(find "$tree" -type f -name velkorand-page) ]]; then maps+=("$build"/velkorand-page.map); fi
for map in "${maps[@]}"; do
    [[ -f $map ]] || { echo "no link map $map"; exit 1; }
    # The archives the linker took members from start a line of the map, with the member.
    mapfile -t -O "${#libraries[@]}" libraries < <(grep -oE '^[^ (]+\.a\(' "$map" | sed 's/($//')
done
mapfile -t -O "${#libraries[@]}" libraries < <(find "$tree" -type f \( -name '*.so*' -o -name '*.dll' \) \
    -printf '%f\n')

passed=0 failed=0
declare -A sources_checked
while IFS= read -r library; do
    [[ -n $library ]] || continue
    if ! licence=$(licence_of "$library"); then
        echo "$(basename "$library"): in the package, and its licence unknown to this test"
        failed=$((failed + 1))
    elif [[ $licence == - ]]; then
        continue
    elif [[ -n $licences && -n $(find "$licences/$licence" -type f 2>/dev/null) ]]; then
        echo "$(basename "$library"): $licence"
        passed=$((passed + 1))
        if source=$(source_of "$licence") && [[ -z ${sources_checked[$source]:-} ]]; then
            sources_checked[$source]=1
            if listed "$source"; then
                echo "$(basename "$library"): built from $source, listed in sources.txt"
                passed=$((passed + 1))
            else
                echo "$(basename "$library"): built from $source, not listed in sources.txt"
                failed=$((failed + 1))
            fi
        fi
    else
        echo "$(basename "$library"): in the package without its licence ($licence)"
        failed=$((failed + 1))
    fi
done < <(printf '%s\n' "${libraries[@]}" | sort -u)

echo "licences in $(basename "$package"): $passed passed, $failed failed"
((failed == 0))
