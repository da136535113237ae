#!/bin/sh
# With quoted values kept whole (KOLVANTA_QUOTES=csv), the old output is
# emptied as the run begins, beside the step that finds each chunk's first
# line, not once that step has read the whole input: on 1, 2, 4 and 8
# threads a run over some 300 MB (a tenth of it in a sanitized build) is
# watched until its old output of 64 MB is gone, and by then it must have
# read less than half of its input. How long the old output lived is
# printed, not checked. Each run is stopped once seen.
# Usage: old-output-quoted.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

[ -r /proc/self/io ] || Skip "no /proc/PID/io"
InputSize=300000000
[ "${KOLVANTA_SANITIZED:-0}" = 1 ] && InputSize=30000000
yes '"a;b";12;"c""d";x y;"long value, with a comma";7' | head -c "$InputSize" >"$Work/data.csv"
awk 'BEGIN { for (I = 1; I <= 1600000; I++) printf "OLD-OUTPUT-LINE %022d\r\n", I }' \
    >"$Scratch/old.txt"

# The bytes the process has read so far, from its io counters.
ReadSoFar() {
    while read -r Key Value; do
        if [ "$Key" = "rchar:" ]; then
            printf '%s' "$Value"
            return
        fi
    done </proc/"$1"/io
}

for Threads in 1 2 4 8; do
    cp "$Scratch/old.txt" "$Work/out.txt"
    Started=$(date +%s%N)
    (cd "$Work" && exec env KOLVANTA_THREADS="$Threads" KOLVANTA_QUOTES=csv "$Binary" data out \
        </dev/null >/dev/null 2>&1) &
    Program=$!
    Read=
    while [ -d /proc/"$Program" ]; do
        if [ ! -s "$Work/out.txt" ]; then
            Read=$(ReadSoFar "$Program")
            break
        fi
    done
    Lived=$((($(date +%s%N) - Started) / 1000000))
    kill "$Program" 2>/dev/null
    wait "$Program" 2>/dev/null
    if [ -z "$Read" ]; then
        Fail "on $Threads threads the run ended with its old output whole"
        continue
    fi
    [ "$Read" -lt $((InputSize / 2)) ] ||
        Fail "on $Threads threads the old output was still whole after $Read bytes read"
    echo "on $Threads threads: the old output was gone after $Read bytes read, within $Lived ms"
done
Finish old-output-quoted
