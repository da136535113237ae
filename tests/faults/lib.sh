# Checks for the fault and hostile-input scripts, on top of the end-to-end
# harness. Sourced, not run; the caller sets Here to its own folder.
# shellcheck disable=SC2154 # Here is set by the script that sources this
. "$Here/../e2e/lib.sh"

# Skip REASON: the test cannot run on this system; ctest counts exit 77 as
# skipped.
Skip() {
    printf 'SKIP: %s\n' "$1"
    exit 77
}

# CheckTableShape CHECKER FILE LINES [LENGTH]: FILE is an aligned table of
# LINES lines, each of LENGTH bytes when given, all of the same length.
CheckTableShape() {
    if ! Shape=$("$1" "$2" 2>"$Scratch/checker-error"); then
        Fail "$(basename "$2") is no aligned table: $(cat "$Scratch/checker-error")"
        return
    fi
    set -- "$@" ""
    Lines=${Shape% *}
    Length=${Shape#* }
    [ "$Lines" = "$3" ] || Fail "$(basename "$2") has $Lines lines, expected $3"
    if [ -n "$4" ] && [ "$Length" != "$4" ]; then
        Fail "$(basename "$2") has lines of $Length bytes, expected $4"
    fi
}

# CheckEmptyFile PATH: PATH exists and holds no byte.
CheckEmptyFile() {
    if [ ! -f "$1" ]; then
        Fail "$(basename "$1") was not created"
    elif [ -s "$1" ]; then
        Fail "$(basename "$1") is not empty: $(wc -c <"$1" | tr -d ' ') bytes"
    fi
}

# ExpectStdout LINE...: standard output must be the banner and then exactly
# the given lines, each ending in CR LF, or just the banner.
# shellcheck disable=SC2120 # no arguments: the banner alone
ExpectStdout() {
    {
        WriteBanner
        for Line in "$@"; do
            printf '%s\r\n' "$Line"
        done
    } >"$Scratch/expected-stdout"
    CompareFiles "standard output" "$Scratch/expected-stdout" "$Scratch/stdout"
}
