#!/bin/sh
# Reading the input fails: the input is a link to the memory file of the
# process that opens it, which opens like any file, but whose first block
# (address 0, never mapped) cannot be read. The failure report names the
# read fault, the exit status is 217, no result line follows the banner,
# and the output file, created before reading began, is still empty.
# Usage: input-read-error.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

[ -e /proc/self/mem ] || Skip "no /proc/self/mem"
ln -s /proc/self/mem "$Work/data.csv"

RunProgram "$Work" "$Scratch" "$Binary" data out
CheckStatus 217 "$Status"
ExpectStdout
CheckFailureReport "$Scratch/stderr" "EInOutError: Unknown Run-Time error : 161"
CheckEmptyFile "$Work/out.txt"
Finish input-read-error
