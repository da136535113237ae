#!/bin/sh
# The output file may not grow beyond a size limit of the process, and the
# table is larger: the write that crosses the limit fails like a full disk,
# with the failure report naming "Disk Full" and exit status 217, not with
# the process killed by a signal. The output file keeps what was written
# before the failure: the start of the table.
# Usage: output-over-file-size-limit.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

command -v prlimit >/dev/null 2>&1 || Skip "no prlimit"
awk 'BEGIN { for (I = 1; I <= 20000; I++) printf "name-%d;%d;%s\r\n", I, I * 7, "text" }' \
    >"$Work/data.csv"
# The whole table, written without a limit, to compare the start with.
RunProgram "$Work" "$Scratch" "$Binary" data full
CheckStatus 0 "$Status"

Limit=100000
RunProgram "$Work" "$Scratch" prlimit --fsize=$Limit "$Binary" data out
CheckStatus 217 "$Status"
ExpectStdout
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
Size=$(wc -c <"$Work/out.txt" | tr -d ' ')
if [ "$Size" -gt "$Limit" ]; then
    Fail "out.txt has $Size bytes, more than the limit of $Limit"
fi
head -c "$Size" "$Work/full.txt" >"$Scratch/expected-start"
CompareFiles out.txt "$Scratch/expected-start" "$Work/out.txt"
Finish output-over-file-size-limit
