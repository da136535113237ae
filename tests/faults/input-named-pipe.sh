#!/bin/sh
# The input is a named pipe that another process writes in three bursts: the
# first ends in the middle of a record, the second is larger than a pipe and
# than a stream block, the third ends without a line end, and then the
# writer closes the pipe. The pipe converts exactly like a file with the
# same bytes, and the writer closing it is the end of the input.
# Usage: input-named-pipe.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

printf 'Name;Qty;City\r\nApple;12' >"$Scratch/part1"
awk 'BEGIN { printf "50;Bern\r\n"; for (I = 1; I <= 10000; I++) printf "item-%d;%d;town\n", I, I }' \
    >"$Scratch/part2"
printf 'Kiwi;7;Z\303\274rich' >"$Scratch/part3"
cat "$Scratch/part1" "$Scratch/part2" "$Scratch/part3" >"$Work/file.csv"
RunProgram "$Work" "$Scratch" "$Binary" file file
CheckStatus 0 "$Status"
cp "$Scratch/stdout" "$Scratch/file-stdout"

mkfifo "$Work/data.csv"
# The pauses let the program see each burst on its own; the result does not
# depend on them.
{
    cat "$Scratch/part1"
    sleep 0.2
    cat "$Scratch/part2"
    sleep 0.2
    cat "$Scratch/part3"
} >"$Work/data.csv" &
Writer=$!
RunProgram "$Work" "$Scratch" "$Binary" data out
wait "$Writer" || Fail "the writer of the pipe failed"
CheckStatus 0 "$Status"
CheckEmptyStderr "$Scratch/stderr"
CompareFiles "standard output" "$Scratch/file-stdout" "$Scratch/stdout"
ExpectStdout "Successful conversion of 10003 records to text lines."
CompareFiles out.txt "$Work/file.txt" "$Work/out.txt"
Finish input-named-pipe
