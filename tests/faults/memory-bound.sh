#!/bin/sh
# Peak resident memory stays within 64 MiB, 8 bytes per column and thread
# and the longest value, whatever the input's size, on inputs shaped to
# make a converter hold far more. Each input is several times that bound
# where it can be (the bound is a fixed number, not a ratio to the input),
# converts on four threads, and gives a well-formed table.
#   separators   one line of 10 000 000 separators: 10 000 000 empty values,
#                on one thread
#   blank-line   a 200 MB line of blanks without a line end: nothing to convert
#   text-line    a 200 MB line of words and blanks, one value
#   sparse       a 1 GiB sparse file, all zero bytes, which are blanks
#   empty-lines  5 000 000 empty lines
#   most-threads 100 MB of two-column records on the 32 threads that
#                KOLVANTA_THREADS allows at most, each with its own window,
#                column room and output buffer in use
# The sanitizers keep freed memory in quarantine, so a sanitized build skips.
# Usage: memory-bound.sh BINARY CHECKER CASE
. "$(dirname "$0")/lib.sh"

[ "${KOLVANTA_SANITIZED:-0}" = 0 ] || Skip "a sanitized build holds freed memory"
[ -x /usr/bin/time ] && /usr/bin/time -f %M true >/dev/null 2>&1 || Skip "no GNU time"
Threads=4
Data=$Work/data.csv

# Converts with the peak resident set in Rss (KiB).
ConvertMeasured() {
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=$Threads /usr/bin/time -f %M \
        -o "$Scratch/rss" "$Binary" data out
    Rss=$(tail -n 1 "$Scratch/rss")
}

# CheckBound COLUMNS LONGEST: the peak within the bound for that table.
CheckBound() {
    Bound=$(((64 * 1024 * 1024 + 8 * $1 * Threads + $2) / 1024))
    [ "$Rss" -le "$Bound" ] || Fail "peak resident set $Rss KiB, bound $Bound KiB"
    echo "peak resident set $Rss KiB, bound $Bound KiB"
}

case $Case in
separators)
    # One thread: the bound has the least room for the column lists then.
    Threads=1
    head -c 10000000 /dev/zero | tr '\000' ';' >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 1 records to text lines."
    CheckTableShape "$Checker" "$Work/out.txt" 1 20000000
    CheckBound 10000000 0
    ;;
blank-line)
    head -c 200000000 /dev/zero | tr '\000' ' ' >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
    CheckBound 0 0
    ;;
text-line)
    # 200 000 000 bytes of words, ending inside one: one value of them all.
    yes 'lorem ipsum dolor sit amet,' | tr '\n' ' ' | head -c 200000000 >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 1 records to text lines."
    CheckTableShape "$Checker" "$Work/out.txt" 1 200000002
    CheckBound 1 200000000
    ;;
sparse)
    truncate -s 1G "$Data" || Skip "no sparse files here"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
    CheckBound 0 0
    ;;
empty-lines)
    head -c 5000000 /dev/zero | tr '\000' '\n' >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
    CheckBound 0 0
    ;;
most-threads)
    Threads=32
    yes 'abcdefgh;12345678' | head -c 100000008 >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 5555556 records to text lines."
    CheckTableShape "$Checker" "$Work/out.txt" 5555556 20
    CheckBound 2 0
    ;;
*)
    echo "unknown case $Case" >&2
    exit 2
    ;;
esac
CheckEmptyStderr "$Scratch/stderr"
Finish "memory-bound-$Case"
