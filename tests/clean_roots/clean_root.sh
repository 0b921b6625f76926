# shellcheck shell=bash
# Clean Debian roots, as a new user's machine has them: the base system of a release
# (debootstrap --variant=minbase) and nothing else. Sourced by the tests that need one; needs
# root. Each release's fresh root is kept as a tarball in a cache outside the clone and made
# anew when it is older than a week; each test unpacks a copy of its own, since a root that has
# had packages installed is no longer clean. A test that sources this file also has a work
# folder, `work`, what every test through the X server shares (../x_session.sh), and a trap that
# ends what runs in its roots and removes them and the work folder on every exit.
#
# open_root RELEASE FOLDER [ARCHITECTURE]
#                            unpacks a fresh root, of the machine's architecture or the one
#                            given (arm64 runs under qemu: scripts/install-deps arm64), and
#                            mounts /proc, /dev, /sys and the host's X sockets in it
# close_roots                ends what runs in every opened root, unmounts and removes it: the
#                            trap on EXIT calls it, so that a failure undoes the mounts too
# end_processes_in FOLDER    ends every process that runs in a root
# in_root FOLDER [NAME=VALUE...] COMMAND...
#                            runs a command in a root as root, with a plain environment and the
#                            host's DISPLAY
# play MACHINE FOLDER [NAME=VALUE...] COMMAND
#                            a game with the kiosk that COMMAND starts in the root `root`
# apt_get ARGUMENTS...       apt-get -y in the root `root`, its output in a log
# own_records NAME FILE      writes an operator's in.txt of one record, NAME's, to FILE in `root`
# kept NAME                  whether /etc/velkorand-kiosk/in.txt is still that file
# logs_one_entry             whether the installed kiosk reads /etc/velkorand-kiosk and loads one
#                            record
roots_cache=${KIOSK_ROOTS_CACHE:-$HOME/.cache/velkorand-kiosk-roots}
opened_roots=()
work=$(mktemp -d)
kiosk_pid=
# shellcheck source=../x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
trap 'close_roots; rm -rf "$work"' EXIT

# The machine's own Debian archive, as the project's scripts find it (wherever the test goes).
debian_archive_script=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../scripts/debian-archive")
debian_archive() { "$debian_archive_script"; }

root_tarball() {  # release, [architecture]; prints the tarball's path
    local release=$1 architecture=${2:-$(dpkg --print-architecture)}
    local tarball="$roots_cache/$release-minbase.tar"
    [[ $architecture == "$(dpkg --print-architecture)" ]] ||
        tarball="$roots_cache/$release-$architecture-minbase.tar"
    if [[ ! -f $tarball || -n $(find "$tarball" -mtime +7) ]]; then
        local fresh
        fresh=$(mktemp -d "${TMPDIR:-/tmp}/kiosk-debootstrap.XXXXXX")
        if ! debootstrap --variant=minbase --arch="$architecture" "$release" "$fresh" \
            "$(debian_archive)" >"$fresh.log" 2>&1; then
            echo "debootstrap $release failed; the end of its log:" >&2
            tail -n 20 "$fresh.log" >&2
            rm -rf --one-file-system "$fresh" "$fresh.log"
            return 1
        fi
        mkdir -p "$roots_cache"
        # mktemp made the folder for the root's / 0700: then no account but root could reach a
        # file in it.
        chmod 755 "$fresh"
        tar -C "$fresh" -cf "$tarball.partial" . && mv "$tarball.partial" "$tarball"
        rm -rf --one-file-system "$fresh" "$fresh.log"
    fi
    echo "$tarball"
}

open_root() {  # release, folder, [architecture]
    local release=$1 root=$2 tarball
    tarball=$(root_tarball "$release" "${3:-}") || return 1
    mkdir -p "$root"
    opened_roots+=("$root")
    tar -C "$root" -xf "$tarball" || return 1
    chmod 755 "$root"  # a tarball from before the mode was set when it was made
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc" &&
        mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" &&
        mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" &&
        mkdir -p "$root/tmp/.X11-unix" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
}

# Ends every process that runs in the root $1.
end_processes_in() {
    local process
    for process in /proc/[0-9]*; do
        [[ $(readlink "$process/root" 2>/dev/null) == "$1" ]] && kill -9 "${process#/proc/}"
    done 2>/dev/null
}

# A kiosk that does not end when its window is closed ends with everything in the roots.
end_kiosk() {
    local root
    for root in "${opened_roots[@]}"; do
        end_processes_in "$root"
    done
}

# Ends what still runs in each opened root, unmounts and removes it. A root that still has
# something mounted is left in place rather than removed through its mounts into the host.
close_roots() {
    local root
    for root in "${opened_roots[@]}"; do
        end_processes_in "$root"
        for mount_point in tmp/.X11-unix sys dev proc; do
            mountpoint -q "$root/$mount_point" && umount -R "$root/$mount_point"
        done
        if grep -q " $root/" /proc/self/mounts; then
            echo "left $root in place: something is still mounted in it" >&2
        else
            rm -rf --one-file-system "$root"
        fi
    done
    opened_roots=()
}

in_root() {  # folder, [NAME=VALUE...] command...
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DISPLAY="${DISPLAY:-}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# Starts the kiosk in the root `root` by COMMAND, with the environment NAME=VALUE...; MACHINE says
# in what machine, FOLDER is the folder of its files it must log. The log lines, the window, a
# miss, a hit and its popup's text, the popup closed with its button, the window closed.
play() {  # machine, folder, [NAME=VALUE...] command
    local machine=$1 folder=$2 main popup
    shift 2
    in_root "$root" "$@" >"$work/out" 2>"$work/err" &
    kiosk_pid=$!
    if ! main=$(window_named 60 "Velkorand Escaperoom"); then
        check "$machine: the window opens" false
        cat "$work/out" "$work/err"
        return
    fi
    sleep 0.5
    check "$machine: the log names the package's files" log_is "$(good_start_log "$folder")"
    size_of "$main"
    check "$machine: the window is 700x600" test "${width}x$height" == 700x600
    check "$machine: the main window's widgets" find_fields "$main"
    search "Niemand" "Nergensland"
    sleep 0.5
    check "$machine: a miss shows \"Geen match gevonden\"" \
        contains "$(text_in "$main")" "Geen match gevonden"
    search "Anna de Vries" "Nederland"
    if popup=$(window_named 10 Resultaat); then
        sleep 0.5
        check "$machine: the popup shows the record's text" \
            contains "$(text_in "$popup")" "Ga naar kamer 3 en zoek onder de blauwe lamp."
        check "$machine: \"Sluiten\" closes the popup" close_popup_with_its_button "$popup"
    else
        check "$machine: a hit opens the popup" false
    fi
    check "$machine: the kiosk ends with status 0" close_and_expect_status_0 "$main"
    check "$machine: nothing on standard error" test ! -s "$work/err"
}

apt_get() {
    in_root "$root" apt-get -y "$@" >>"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log"; return 1; }
}

own_records() { printf '%s\n' "$1,Nederland,Utrecht,Een eigen record." >"$root$2"; }
kept() { test "$(cat "$root/etc/velkorand-kiosk/in.txt")" == "$1,Nederland,Utrecht,Een eigen record."; }
logs_one_entry() {
    in_root "$root" velkorand-kiosk >"$work/out" 2>&1 &
    kiosk_pid=$!
    local main
    main=$(window_named 60 "Velkorand Escaperoom") || { cat "$work/out"; return 1; }
    sleep 0.5
    grep -qx "Using package directory: /etc/velkorand-kiosk" "$work/out" &&
        grep -qx "Loaded 1 entries from data file" "$work/out" &&
        close_and_expect_status_0 "$main" || { cat "$work/out"; return 1; }
}
