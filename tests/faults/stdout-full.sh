#!/bin/sh
# Standard output leads to /dev/full, so already the banner cannot be written:
# the failure report on standard error names "Disk Full" and the exit status
# is 217; the run goes no further.
# Usage: stdout-full.sh BINARY CHECKER
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
Binary=$1

[ -c /dev/full ] || Skip "no /dev/full"
MakeScratch
printf 'a;b\r\n' >"$Work/data.csv"

(cd "$Work" && exec "$Binary" data out </dev/null >/dev/full 2>"$Scratch/stderr")
Status=$?
CheckStatus 217 "$Status"
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
CheckNoFile "$Work/out.txt"
Finish stdout-full
