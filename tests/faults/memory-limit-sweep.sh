#!/bin/sh
# Sweeps of address-space limits over conversions: one record on one thread,
# and on 1, 2 and 8 threads each of
#   wide     a table of 2 MB with 60 ragged columns
#   value    a table of 5 MB whose one long value is 5 MB, which no thread
#            holds (it is measured and copied in pieces of a window's size)
#   columns  a table of 2 MB whose records have 10 000 values, so that every
#            thread's column measures grow past the 4 096 reserved in the
#            middle of the measuring pass
# and on 2, 4 and 8 threads, with quoted values kept whole too, of
#   many-columns  a table of 11 MB whose 16 records have 250 000 values, so
#            that the calling thread's measures still grow by 2 MB once
#            the helpers have stopped, out of what the helpers gave back:
#            their stacks and every block they freed, which only a process
#            that unmaps them has again (up to a ceiling of 64 MiB, where
#            eight threads have all their memory)
# From the lowest limit at which the loader starts the program (below it the
# loader itself gives up with status 127) up to 128 MiB, well above the limit
# at which every thread gets its memory, every run must either convert, with
# the same bytes as without a limit, or end with status 217 and the "Out of
# memory" report: memory may run out anywhere, during start-up and argument
# processing included, and the run must never abort or die of a signal.
# And a thread that cannot get its memory leaves its share to the others,
# before it starts or in the middle of a chunk, which it gives back, so a
# limit that fails never stands above one that converts.
# Steps of 8 KiB lead up to the first conversion, where the calling thread
# first gets its memory; steps of 256 KiB go on from there, where the other
# threads, 8 MiB of stack each, get theirs one after another, and where a
# helper that got its window may be refused the growth of its measures
# (about 100 KiB of 9 MiB a helper: a step of 256 KiB lands there for some
# of the seven helpers of eight threads, at some 500 runs a case).
# The sanitizers reserve address space in bulk, so a sanitized build
# (KOLVANTA_SANITIZED=1 in the environment) skips.
# Usage: memory-limit-sweep.sh BINARY CHECKER CASE, CASE one of one-record,
# wide-N, value-N, columns-N (that table on N threads: 1, 2 or 8),
# many-columns-N or quoted-columns-N (N 2, 4 or 8).
. "$(dirname "$0")/lib.sh"

[ "${KOLVANTA_SANITIZED:-0}" = 0 ] || Skip "a sanitized build reserves address space in bulk"
command -v prlimit >/dev/null 2>&1 || Skip "no prlimit"
FineStep=8
CoarseStep=256
LoaderFails=127
# Eight threads have all their memory well below this; a program that does
# not convert under it has a fault of its own.
Ceiling=$((128 * 1024))

printf 'a;1\n' >"$Work/one.csv"
# Records of 1 to 60 values, numbers and words, to 2 MB.
awk 'BEGIN {
    srand(7)
    for (Size = 0; Size < 2000000; Size += length(Line) + 1) {
        Count = 1 + int(rand() * 60)
        Line = ""
        for (Column = 1; Column <= Count; Column++) {
            Value = rand() < 0.3 ? "word" int(rand() * 999) : int(rand() * 100000)
            Line = Line (Column > 1 ? ";" : "") Value
        }
        print Line
    }
}' >"$Work/wide.csv"
# A few short records around one of a 5 MB value, whose words are long
# enough to keep each run short.
{
    printf 'k;1\nkey;'
    yes 'lorem-ipsum-dolor-sit-amet-consectetur-adipiscing' | tr '\n' ' ' | head -c 5000000
    printf ';22\n"q";333\n'
} >"$Work/value.csv"
# 16 records of 250 000 numbers and words each, for the cases that take it.
case $Case in
many-columns-* | quoted-columns-*)
    awk 'BEGIN {
        srand(11)
        for (Record = 0; Record < 16; Record++) {
            for (Column = 1; Column <= 250000; Column++) {
                printf "%s%s", (Column > 1 ? ";" : ""), (rand() < 0.8 ? int(rand() * 100) : "w")
            }
            printf "\n"
        }
    }' >"$Work/many-columns.csv"
    ;;
esac
# Records of 10 000 numbers and words each, to 2 MB.
awk 'BEGIN {
    srand(9)
    for (Size = 0; Size < 2000000; Size += length(Line) + 1) {
        Line = ""
        for (Column = 1; Column <= 10000; Column++) {
            Value = rand() < 0.8 ? int(rand() * 100) : "w"
            Line = Line (Column > 1 ? ";" : "") Value
        }
        print Line
    }
}' >"$Work/columns.csv"

# RunUnder NAME THREADS KIB: one conversion of NAME.csv on THREADS threads
# under a limit of KIB KiB (none when KIB is empty); Status holds its exit
# status.
# KOLVANTA_QUOTES is Quotes.
Quotes=none
RunUnder() {
    rm -f "$Work/$1.txt"
    if [ -n "$3" ]; then
        KOLVANTA_QUOTES=$Quotes KOLVANTA_THREADS=$2 RunProgram "$Work" "$Scratch" \
            prlimit --as=$(($3 * 1024)) "$Binary" "$1" '*'
    else
        KOLVANTA_QUOTES=$Quotes KOLVANTA_THREADS=$2 RunProgram "$Work" "$Scratch" "$Binary" "$1" '*'
    fi
}

# The loader's threshold, to the step: the loader needs the same at every
# start, so it fails below one limit and succeeds from there on.
Low=0
High=$Ceiling
while [ $((High - Low)) -gt "$FineStep" ]; do
    Middle=$(((Low + High) / 2 / FineStep * FineStep))
    RunUnder one 1 "$Middle"
    if [ "$Status" = "$LoaderFails" ]; then
        Low=$Middle
    else
        High=$Middle
    fi
done
Lowest=$High

# CheckOutOfMemory KIB: the run under KIB KiB reported running out of memory.
# The first report is checked whole; the many after it by their message
# line, read by the shell itself to keep the sweep quick.
Reported=0
CheckOutOfMemory() {
    if [ "$Reported" = 0 ]; then
        CheckFailureReport "$Scratch/stderr" "EOutOfMemory: Out of memory"
        Reported=1
        return
    fi
    Message=
    { read -r _ && read -r Message; } <"$Scratch/stderr"
    [ "$Message" = "$(printf 'EOutOfMemory: Out of memory\r')" ] ||
        Fail "under $1 KiB standard error says \"$Message\""
}

# Sweep NAME THREADS: every limit from the loader's threshold to the
# ceiling, with the checks above.
Sweep() {
    RunUnder "$1" "$2" ""
    if [ "$Status" != 0 ]; then
        Fail "$1.csv on $2 threads without a limit ends with status $Status"
        return
    fi
    mv "$Work/$1.txt" "$Scratch/$1-expected.txt"
    Limit=$Lowest
    Failures=0
    Converted=
    while [ "$Limit" -le "$Ceiling" ]; do
        RunUnder "$1" "$2" "$Limit"
        case $Status in
        0)
            CompareFiles "$1.txt under $Limit KiB on $2 threads" \
                "$Scratch/$1-expected.txt" "$Work/$1.txt"
            [ -n "$Converted" ] || Converted=$Limit
            ;;
        217)
            CheckOutOfMemory "$Limit"
            Failures=$((Failures + 1))
            [ -z "$Converted" ] ||
                Fail "$1.csv on $2 threads: out of memory under $Limit KiB, converted under $Converted KiB"
            ;;
        *)
            Fail "$1.csv on $2 threads: under $Limit KiB the status is $Status, not 0 or 217"
            sed 's/^/  /' "$Scratch/stderr" | head -n 5
            ;;
        esac
        if [ -n "$Converted" ]; then
            Limit=$((Limit + CoarseStep))
        else
            Limit=$((Limit + FineStep))
        fi
    done
    if [ -z "$Converted" ]; then
        Fail "$1.csv on $2 threads does not convert under $Ceiling KiB"
        return
    fi
    printf '%s.csv on %s threads: out of memory under %s limits from %s KiB, converts from %s KiB\n' \
        "$1" "$2" "$Failures" "$Lowest" "$Converted"
}

case $Case in
one-record) Sweep one 1 ;;
many-columns-*)
    Ceiling=$((64 * 1024))
    Sweep many-columns "${Case##*-}"
    ;;
quoted-columns-*)
    Ceiling=$((64 * 1024))
    Quotes=csv
    Sweep many-columns "${Case##*-}"
    ;;
wide-* | value-* | columns-*) Sweep "${Case%-*}" "${Case##*-}" ;;
*)
    printf 'unknown case %s\n' "$Case"
    exit 2
    ;;
esac
Finish "memory-limit-sweep-$Case"
