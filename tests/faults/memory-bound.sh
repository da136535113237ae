#!/bin/sh
# Peak resident memory stays within 64 MiB and 8 bytes per column and
# thread, whatever the input, on inputs shaped to make a converter hold far
# more: no value is held whole, however long. Each input is several times
# that bound where it can be (the bound is a fixed number, not a ratio to
# the input), converts on four threads, and gives a well-formed table.
#   separators   one line of 10 000 000 separators: 10 000 000 empty values,
#                on one thread
#   blank-line   a 200 MB line of blanks without a line end: nothing to convert
#   text-line    a 200 MB line of words and blanks, one value
#   value-1g-1   a 1 GB line of words and blanks, one value, on one thread
#   value-1g-8   the same on eight threads; each gives the input's bytes and
#                the cell's gap and line break, in 8 to 10 seconds here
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

# CheckBound COLUMNS: the peak within the bound for a table that wide.
CheckBound() {
    Bound=$(((64 * 1024 * 1024 + 8 * $1 * Threads) / 1024))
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
    CheckBound 10000000
    ;;
blank-line)
    head -c 200000000 /dev/zero | tr '\000' ' ' >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
    CheckBound 0
    ;;
text-line)
    # 200 000 000 bytes of words, ending inside one: one value of them all.
    yes 'lorem ipsum dolor sit amet,' | tr '\n' ' ' | head -c 200000000 >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 1 records to text lines."
    CheckTableShape "$Checker" "$Work/out.txt" 1 200000002
    CheckBound 1
    ;;
value-1g-*)
    # 1 000 000 000 bytes of words, ending inside one: one value, written
    # out as it came.
    Threads=${Case#value-1g-}
    yes 'lorem ipsum dolor sit amet,' | tr '\n' ' ' | head -c 1000000000 >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 1 records to text lines."
    Expected=$({ cat "$Data" && printf '  \r\n'; } | cksum)
    [ "$(cksum <"$Work/out.txt")" = "$Expected" ] ||
        Fail "out.txt is not the value followed by the gap and the line break"
    CheckBound 1
    ;;
sparse)
    truncate -s 1G "$Data" || Skip "no sparse files here"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
    CheckBound 0
    ;;
empty-lines)
    head -c 5000000 /dev/zero | tr '\000' '\n' >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout
    CheckEmptyFile "$Work/out.txt"
    CheckBound 0
    ;;
most-threads)
    Threads=32
    yes 'abcdefgh;12345678' | head -c 100000008 >"$Data"
    ConvertMeasured
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 5555556 records to text lines."
    CheckTableShape "$Checker" "$Work/out.txt" 5555556 20
    CheckBound 2
    ;;
*)
    echo "unknown case $Case" >&2
    exit 2
    ;;
esac
CheckEmptyStderr "$Scratch/stderr"
Finish "memory-bound-$Case"
