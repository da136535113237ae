#!/bin/sh
# Memory runs out while the input is read: the process may use 64 MiB of
# address space, enough to start and to convert a small file, and the input
# is twice as large. It comes through a named pipe, which can be read only
# once; its copy lies in a temporary file, not in memory (input-pipe-copy.sh),
# and no value is held whole, but every column's measure is. The failure
# report names "Out of memory", the exit status is 217, no result line
# follows the banner, and the output file, created before reading began, is
# still empty.
#   one-long-line  one line without a line end, of values "a" in 64 million
#                  columns, whose measures grow until memory runs out
# The sanitizers reserve address space in bulk, so a sanitized build
# (KOLVANTA_SANITIZED=1 in the environment) skips.
# Usage: out-of-memory.sh BINARY CHECKER CASE
. "$(dirname "$0")/lib.sh"

[ "${KOLVANTA_SANITIZED:-0}" = 0 ] || Skip "a sanitized build reserves address space in bulk"
command -v prlimit >/dev/null 2>&1 || Skip "no prlimit"
Limit=$((64 * 1024 * 1024))
InputSize=$((2 * Limit))

# First the limit must leave room for an ordinary run.
printf 'Name;Qty\r\nApple;1250\r\n' >"$Work/small.csv"
RunProgram "$Work" "$Scratch" prlimit --as=$Limit "$Binary" small small
CheckStatus 0 "$Status"
ExpectStdout "Successful conversion of 2 records to text lines."
[ "$Failed" = 0 ] || { echo "the limit is too low for this system"; Finish "out-of-memory-$Case"; }

case $Case in
one-long-line)
    yes 'a;' | tr -d '\n' | head -c $InputSize >"$Scratch/input"
    ;;
*)
    echo "unknown case $Case" >&2
    exit 2
    ;;
esac

mkfifo "$Work/data.csv"
# The writer ends with the program, which closes the pipe when it fails.
cat "$Scratch/input" >"$Work/data.csv" 2>/dev/null &
Writer=$!
RunProgram "$Work" "$Scratch" prlimit --as=$Limit "$Binary" data out
wait "$Writer"
CheckStatus 217 "$Status"
ExpectStdout
CheckFailureReport "$Scratch/stderr" "EOutOfMemory: Out of memory"
CheckEmptyFile "$Work/out.txt"
Finish "out-of-memory-$Case"
