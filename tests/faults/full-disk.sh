#!/bin/sh
# The output file leads to /dev/full, so writing the table fails for want of
# space: the failure report names "Disk Full", the exit status is 217 and no
# result line follows the banner.
# Usage: full-disk.sh BINARY CHECKER
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
Binary=$1

[ -c /dev/full ] || Skip "no /dev/full"
MakeScratch
printf 'Name;Qty\r\nApple;1250\r\nKiwi;7\r\n' >"$Work/data.csv"
ln -s /dev/full "$Work/out.txt"

RunProgram "$Work" "$Scratch" "$Binary" data out
CheckStatus 217 "$Status"
ExpectStdout
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
Finish full-disk
