# shellcheck shell=bash
# copy_checkout SOURCE DEST: copies the checkout SOURCE as a clone gives it, tracked and new
# files only, without build folders, into DEST. Sourced by the tests that try the README's
# commands on a fresh checkout.
copy_checkout() {
    mkdir -p "$2"
    (cd "$1" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [[ -e $file ]] && cp --parents -p "$file" "$2/"
        done)
}
