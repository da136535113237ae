#!/bin/sh
# Standard output is a pipe whose reading end is already closed when the
# program starts, so the banner cannot be written: the failure report goes
# to standard error with "Disk Full", the exit status is 217, and the run
# goes no further, so no output file is created.
# Usage: stdout-closed-pipe.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

printf 'a;b\r\n' >"$Work/data.csv"
mkfifo "$Scratch/ready"

# The reader closes its end, then says so through the named pipe; only then
# does the program start, writing into a pipe that nobody reads.
(
    read -r _ <"$Scratch/ready"
    cd "$Work" && "$Binary" data out </dev/null 2>"$Scratch/stderr"
    echo $? >"$Scratch/status"
) | {
    exec 0<&-
    echo closed >"$Scratch/ready"
}
read -r Status <"$Scratch/status"
CheckStatus 217 "$Status"
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
CheckNoFile "$Work/out.txt"
Finish stdout-closed-pipe
