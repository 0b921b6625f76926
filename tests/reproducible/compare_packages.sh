# shellcheck shell=bash
# compare_packages FIRST SECOND: succeeds when the two packages are the same bytes; else says
# what differs: diffoscope's report where it is installed, else the members of the package that
# differ (their listings, with owners, modes and times, and their contents). Sourced by the
# tests of reproducible packages.
compare_packages() {
    local first=$1 second=$2
    if cmp -s "$first" "$second"; then
        echo "same bytes: $(basename "$first")"
        return 0
    fi
    echo "DIFFERENT: $first and $second"
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$first" "$second" | head -n 200
        return 1
    fi
    local unpacked
    unpacked=$(mktemp -d)
    (
        for side in first second; do
            # Each listing is made in the package's folder, so that it names the package alike.
            cd "$(dirname "${!side}")" || exit 1
            package=$(basename "${!side}")
            mkdir -p "$unpacked/$side"
            case $package in
                *.deb)
                    dpkg-deb --fsys-tarfile "$package" | tar -tv --full-time >"$unpacked/$side.list"
                    dpkg-deb -I "$package" >>"$unpacked/$side.list"
                    dpkg-deb -R "$package" "$unpacked/$side" ;;
                *.tar.gz)
                    tar -tvzf "$package" --full-time >"$unpacked/$side.list"
                    tar -xzf "$package" -C "$unpacked/$side" ;;
                *.zip)
                    zipinfo -l "$package" >"$unpacked/$side.list"
                    unzip -q "$package" -d "$unpacked/$side" ;;
                *.exe)
                    x86_64-w64-mingw32-objdump -p "$package" >"$unpacked/$side.list" 2>&1 ;;
            esac
        done
        diff "$unpacked/first.list" "$unpacked/second.list" | head -n 40
        diff -rq "$unpacked/first" "$unpacked/second" | head -n 40
        # Where the files part, for differences no listing shows.
        cmp "$first" "$second" | head -n 1
    )
    rm -rf "$unpacked"
    return 1
}
