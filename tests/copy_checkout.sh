# shellcheck shell=bash
# copy_checkout SOURCE DEST: copies the checkout SOURCE as a clone or a source archive gives it,
# without git's own folder and without build folders (build*/, which .gitignore names), into
# DEST. Needs no git, since a source archive has none. Sourced by the tests that try the
# README's commands on a fresh checkout.
copy_checkout() {
    mkdir -p "$2"
    (cd "$1" && find . -mindepth 1 -maxdepth 1 ! -name .git ! -name 'build*' \
        -exec cp -a -t "$2" {} +)
}
