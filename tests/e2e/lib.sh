# Checks shared by run_case.sh and the fault scripts in ../faults/. Sourced,
# not run.
# Plain POSIX sh and tools (cmp, od, awk, tail), so the same harness serves a
# native build and one run through an emulator.

Failed=0

# Fail MESSAGE: records a failed check and says why.
Fail() {
    printf 'FAIL: %s\n' "$1"
    Failed=1
}

# ShowBytes FILE OFFSET: an od listing of FILE around the byte OFFSET.
ShowBytes() {
    Start=$((($2 / 16) * 16 - 64))
    [ "$Start" -lt 0 ] && Start=0
    od -A d -c -j "$Start" -N 256 "$1"
}

# CompareFiles LABEL EXPECTED ACTUAL: byte for byte, with a readable diff.
CompareFiles() {
    if cmp -s "$2" "$3"; then
        return 0
    fi
    Fail "$1 differs from $(basename "$2")"
    printf '  expected %s bytes, got %s bytes\n' "$(wc -c <"$2" | tr -d ' ')" \
        "$(wc -c <"$3" | tr -d ' ')"
    cmp "$2" "$3" 2>&1 | sed 's/^/  /'
    # cmp -l counts from 1; od offsets count from 0.
    First=$(cmp -l "$2" "$3" 2>/dev/null | awk 'NR == 1 { print $1 - 1 }')
    if [ -z "$First" ]; then
        # One file is a prefix of the other: show where the shorter one ends.
        First=$(wc -c <"$2")
        Other=$(wc -c <"$3")
        [ "$Other" -lt "$First" ] && First=$Other
    fi
    printf '  expected, around byte %s:\n' "$First"
    ShowBytes "$2" "$First" | sed 's/^/    /'
    printf '  actual, around byte %s:\n' "$First"
    ShowBytes "$3" "$First" | sed 's/^/    /'
}

# CheckStatus EXPECTED ACTUAL
CheckStatus() {
    [ "$1" = "$2" ] || Fail "exit status $2, expected $1"
}

# CheckNoFile PATH: the run must not have created PATH.
CheckNoFile() {
    if [ -e "$1" ] || [ -L "$1" ]; then
        Fail "$(basename "$1") was created but must not exist"
    fi
}

# CheckFailureReport STDERR MESSAGE: STDERR must hold exactly one failure
# report whose second line is MESSAGE. Its shape: "An unhandled exception
# occurred at $" + 16 upper-case hex digits + ":", the message line, any
# number of lines "  $" + 16 hex digits, one empty line; every line ends
# in CR LF. The addresses vary from build to build, so only their form is
# checked.
CheckFailureReport() {
    if [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
        Fail "standard error does not end in CR LF"
    fi
    Problem=$(awk -v Message="$2" '
        BEGIN {
            Hex = ""
            for (I = 0; I < 16; I++) Hex = Hex "[0-9A-F]"
            Head = "^An unhandled exception occurred at [$]" Hex ":$"
            Address = "^  [$]" Hex "$"
        }
        {
            if (substr($0, length($0), 1) != "\r") {
                print "line " NR " does not end in CR LF"
                exit
            }
            Line[NR] = substr($0, 1, length($0) - 1)
        }
        END {
            if (NR < 3) { print "only " NR " lines"; exit }
            if (Line[1] !~ Head) { print "line 1 is \"" Line[1] "\""; exit }
            if (Line[2] != Message) { print "line 2 is \"" Line[2] "\""; exit }
            for (I = 3; I < NR; I++)
                if (Line[I] !~ Address) { print "line " I " is \"" Line[I] "\""; exit }
            if (Line[NR] != "") print "last line is \"" Line[NR] "\", not empty"
        }' "$1")
    if [ -n "$Problem" ]; then
        Fail "failure report on standard error: $Problem"
        printf '  standard error was:\n'
        od -A d -c "$1" | head -n 24 | sed 's/^/    /'
    fi
}

# CheckEmptyStderr STDERR
CheckEmptyStderr() {
    if [ -s "$1" ]; then
        Fail "standard error is not empty"
        od -A d -c "$1" | head -n 24 | sed 's/^/    /'
    fi
}

# WriteBanner: the bytes every run starts its standard output with. The one
# place the tests spell them out; the case folders hold what follows.
WriteBanner() {
    printf '\r\nkolvanta, version 1.0, September 2025.\r\n\r\n'
}

# RunProgram DIR CAPTURE COMMAND...: runs COMMAND inside DIR with no input,
# standard output and standard error going to CAPTURE/stdout and
# CAPTURE/stderr; leaves the exit status in Status.
RunProgram() {
    Dir=$1
    Capture=$2
    shift 2
    (cd "$Dir" && exec "$@" </dev/null >"$Capture/stdout" 2>"$Capture/stderr")
    Status=$?
}

# MakeScratch: a scratch folder (Scratch) with an empty work folder inside
# (Work), removed again when the script ends.
MakeScratch() {
    Scratch=$(mktemp -d) || exit 2
    if [ "${KOLVANTA_E2E_KEEP:-}" = 1 ]; then
        echo "scratch folder kept: $Scratch"
    else
        trap 'rm -rf "$Scratch"' EXIT
    fi
    Work=$Scratch/work
    mkdir "$Work"
}

# Finish NAME: the verdict line and the exit status for ctest.
Finish() {
    if [ "$Failed" -eq 0 ]; then
        printf 'PASS: %s\n' "$1"
        exit 0
    fi
    exit 1
}
