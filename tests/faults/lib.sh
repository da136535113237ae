# The start every fault and hostile-input script shares, and checks on top
# of the end-to-end harness. Sourced, not run, as the first command of a
# script in this folder, with the script's own arguments in place:
#   . "$(dirname "$0")/lib.sh"
# The arguments are BINARY CHECKER [CASE]. This sets Binary and Checker as
# whole names (a script may run them from any folder), Case (empty without
# one) and Here (this folder), and makes the scratch folder Scratch with the
# empty work folder Work inside, removed when the script ends.
set -u
Here=$(cd "$(dirname "$0")" && pwd)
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

# Absolute NAME: NAME as a whole name, a relative one taken from the current
# folder.
Absolute() {
    case $1 in
    /*) printf '%s' "$1" ;;
    *) printf '%s/%s' "$(pwd)" "$1" ;;
    esac
}

# The start itself.
if [ $# -lt 1 ]; then
    printf 'Usage: %s BINARY CHECKER [CASE]\n' "$0" >&2
    exit 2
fi
# shellcheck disable=SC2034 # for the scripts that source this
{
    Binary=$(Absolute "$1")
    Checker=${2:+$(Absolute "$2")}
    Case=${3-}
}
MakeScratch
