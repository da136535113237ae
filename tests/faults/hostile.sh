#!/bin/sh
# Inputs no one writes by hand, generated here at run time. Each converts
# without a crash and gives a well-formed table: CR LF after every line, all
# lines of the same length, as many lines as records reported.
#   random-bytes            10 MiB of random bytes, Ctrl-Z taken out (it
#                           would end the input within the first few hundred)
#   million-values          one line of 1 000 000 values and one of a single
#                           value, padded with 999 999 empty cells
#   huge-value              a value of 50 000 000 bytes
#   empty-lines             5 000 000 empty lines: nothing to convert
#   empty-lines-then-record 5 242 880 empty CR LF lines, then one record
#   only-invisible-blanks   byte-order marks and no-break spaces only, in
#                           one line longer than a stream block and in many
#                           short lines: nothing to convert
# Usage: hostile.sh BINARY CHECKER CASE
. "$(dirname "$0")/lib.sh"

Data=$Work/data.csv

# Doubled COUNT FILE: FILE repeated 2^COUNT times, in place.
Doubled() {
    Times=0
    while [ "$Times" -lt "$1" ]; do
        cat "$2" "$2" >"$2.twice" && mv "$2.twice" "$2"
        Times=$((Times + 1))
    done
}

# ConvertsTo LINES [LENGTH]: the run succeeds with LINES records reported
# and written, each line LENGTH bytes long when given.
ConvertsTo() {
    RunProgram "$Work" "$Scratch" "$Binary" data out
    CheckStatus 0 "$Status"
    CheckEmptyStderr "$Scratch/stderr"
    ExpectStdout "Successful conversion of $1 records to text lines."
    CheckTableShape "$Checker" "$Work/out.txt" "$@"
}

# ConvertsToNothing: the run succeeds, reports nothing, writes an empty file.
ConvertsToNothing() {
    RunProgram "$Work" "$Scratch" "$Binary" data out
    CheckStatus 0 "$Status"
    CheckEmptyStderr "$Scratch/stderr"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
}

case $Case in
random-bytes)
    head -c 10485760 /dev/urandom | tr -d '\032' >"$Data"
    RunProgram "$Work" "$Scratch" "$Binary" data out
    CheckStatus 0 "$Status"
    CheckEmptyStderr "$Scratch/stderr"
    # The count is whatever the bytes hold; the table must match it.
    Count=$(tr -d '\r' <"$Scratch/stdout" | sed -n 's/^Successful conversion of \([0-9]*\) records to text lines\.$/\1/p')
    if [ -z "$Count" ]; then
        Fail "no result line for random bytes"
    else
        ExpectStdout "Successful conversion of $Count records to text lines."
        CheckTableShape "$Checker" "$Work/out.txt" "$Count"
    fi
    ;;
million-values)
    # Every value is its own number; one record decides every width.
    awk 'BEGIN {
        for (I = 1; I <= 1000000; I++) { printf "%s%d", (I > 1 ? ";" : ""), I; Bytes += length(I "") }
        printf "\r\nx\r\n"
        print Bytes + 2 * 1000000 >"/dev/stderr"
    }' >"$Data" 2>"$Scratch/length"
    ConvertsTo 2 "$(cat "$Scratch/length")"
    ;;
huge-value)
    { head -c 50000000 /dev/zero | tr '\000' 'a'; printf ';1\r\nb;22\r\n'; } >"$Data"
    ConvertsTo 2 $((50000000 + 2 + 2 + 2))
    printf '  22  \r\n' >"$Scratch/expected-end"
    tail -c 8 "$Work/out.txt" >"$Scratch/end"
    CompareFiles "end of out.txt" "$Scratch/expected-end" "$Scratch/end"
    ;;
empty-lines)
    head -c 5000000 /dev/zero | tr '\000' '\n' >"$Data"
    ConvertsToNothing
    ;;
empty-lines-then-record)
    printf '\r\n\r\n\r\n\r\n\r\n' >"$Data"
    Doubled 20 "$Data"
    printf 'last;1' >>"$Data"
    ConvertsTo 1 9
    ;;
only-invisible-blanks)
    printf '\357\273\277\302\240' >"$Data"
    Doubled 17 "$Data"
    printf '\302\240\357\273\277\n' >"$Scratch/short"
    Doubled 15 "$Scratch/short"
    { printf '\r\n'; cat "$Scratch/short"; } >>"$Data"
    ConvertsToNothing
    ;;
*)
    echo "unknown case $Case" >&2
    exit 2
    ;;
esac
Finish "hostile-$Case"
