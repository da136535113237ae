#!/bin/sh
# Every refusable allocation of a conversion refused in turn, one run each,
# with the fault tests' build of the program (KOLVANTA_FAULT_PROGRAM, whose
# fault seam refuses the memory of bytes/MemoryBlock.h as "memory"). The
# input is 2 MB of records of 5 000 to 10 000 values, so that each of its
# nine chunks makes the column measures of the thread that takes it grow
# past the 4 096 columns reserved before the pass: each thread then asks
# for more memory in the middle of the measuring pass. On 1, 2 and 8
# threads a run with KOLVANTA_FAULT=count says how many allocations there
# are; then each of them is refused in its own run, and
#   - the calling thread's own memory, which it takes before any other
#     thread takes any, ends the run with "Out of memory" (status 217):
#     these are the first allocations, as many on every thread count;
#   - any other, a helper's window or buffer before it starts, or any
#     thread's measures growing in the middle of the pass, leaves its work
#     to the others (a chunk measured in part is given back and measured
#     again whole; the calling thread, refused there, measures it again
#     once the helpers have stopped), and the run converts with the same
#     bytes as without a fault.
# Usage: memory-refused.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

Program=${KOLVANTA_FAULT_PROGRAM:-}
[ -n "$Program" ] && [ -x "$Program" ] || Skip "no fault build of the program"

# Numbers and words, 5 000 to 10 000 values a record, 110 records.
awk 'BEGIN {
    srand(11)
    for (Record = 0; Record < 110; Record++) {
        Count = 5000 + int(rand() * 5001)
        Line = ""
        for (Column = 1; Column <= Count; Column++) {
            Value = rand() < 0.5 ? int(rand() * 100) : "w" int(rand() * 10)
            Line = Line (Column > 1 ? ";" : "") Value
        }
        print Line
    }
}' >"$Work/data.csv"

# RunWith THREADS FAULT: one run of the fault program.
RunWith() {
    rm -f "$Work/out.txt"
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS="$1" KOLVANTA_FAULT="$2" "$Program" data \
        out
}

RunWith 1 ""
CheckStatus 0 "$Status"
mv "$Work/out.txt" "$Scratch/table"
cp "$Scratch/stdout" "$Scratch/table-stdout"

# Sweep THREADS: every allocation refused in turn. Prints the count of
# allocations and of the first ones whose refusal ends the run.
Refusing=
Sweep() {
    RunWith "$1" count
    CheckStatus 0 "$Status"
    Count=$(sed -n 's/^call memory //p' "$Scratch/stderr")
    if [ -z "$Count" ] || [ "$Count" -lt 1 ]; then
        Fail "on $1 threads the run counts no allocation"
        return
    fi
    Index=1
    Ending=0
    while [ "$Index" -le "$Count" ]; do
        RunWith "$1" "memory:$Index:12"
        Label="allocation $Index of $Count refused on $1 threads"
        case $Status in
        0)
            CompareFiles "$Label: standard output" "$Scratch/table-stdout" "$Scratch/stdout"
            CompareFiles "$Label: the table" "$Scratch/table" "$Work/out.txt"
            CheckEmptyStderr "$Scratch/stderr"
            ;;
        217)
            CheckFailureReport "$Scratch/stderr" "EOutOfMemory: Out of memory"
            [ "$Ending" = $((Index - 1)) ] ||
                Fail "$Label: the run ends, after refusals that converted"
            Ending=$Index
            ;;
        *) Fail "$Label: exit status $Status, not 0 or 217" ;;
        esac
        Index=$((Index + 1))
    done
    if [ "$Ending" = 0 ]; then
        Fail "on $1 threads no refusal ends the run: the calling thread's memory is not asked for"
    fi
    [ -z "$Refusing" ] || [ "$Refusing" = "$Ending" ] ||
        Fail "on $1 threads the first $Ending refusals end the run, on one thread $Refusing"
    Refusing=$Ending
    printf '%s threads: %s allocations, the first %s end the run when refused\n' "$1" "$Count" \
        "$Ending"
}

for Threads in 1 2 8; do
    Sweep "$Threads"
done
Finish memory-refused
