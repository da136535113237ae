#!/bin/sh
# The output file is a symbolic link to /dev/full and the table is far larger
# than one stream block, so the first block written out in the middle of the
# table fails: the failure report names "Disk Full", the exit status is 217
# and no result line follows the banner.
# Usage: output-full-mid-table.sh BINARY CHECKER
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
Binary=$1

[ -c /dev/full ] || Skip "no /dev/full"
MakeScratch
# About 500 KiB of table.
awk 'BEGIN { for (I = 1; I <= 20000; I++) printf "name-%d;%d;%s\r\n", I, I * 7, "text" }' \
    >"$Work/data.csv"
ln -s /dev/full "$Work/out.txt"

RunProgram "$Work" "$Scratch" "$Binary" data out
CheckStatus 217 "$Status"
ExpectStdout
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
Finish output-full-mid-table
