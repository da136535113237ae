#!/bin/sh
# A full disk under one of the program's outputs, made with /dev/full. Every
# case ends with the failure report "EInOutError: Disk Full" on standard error
# and exit status 217, and no result line follows the banner.
#   small-table  the output file leads to /dev/full; the table fits in one
#                stream block, so the write at the end fails
#   mid-table    the output file leads to /dev/full and the table (about
#                500 KiB) is far larger than one stream block, so the first
#                block written out in the middle of the table fails
#   stdout       standard output leads to /dev/full, so already the banner
#                cannot be written: the run goes no further and creates no
#                output file
# Usage: full-disk.sh BINARY CHECKER CASE
. "$(dirname "$0")/lib.sh"

[ -c /dev/full ] || Skip "no /dev/full"

case $Case in
small-table)
    printf 'Name;Qty\r\nApple;1250\r\nKiwi;7\r\n' >"$Work/data.csv"
    ;;
mid-table)
    awk 'BEGIN { for (I = 1; I <= 20000; I++) printf "name-%d;%d;%s\r\n", I, I * 7, "text" }' \
        >"$Work/data.csv"
    ;;
stdout)
    printf 'a;b\r\n' >"$Work/data.csv"
    ;;
*)
    Fail "unknown case $Case"
    Finish full-disk
    ;;
esac

if [ "$Case" = stdout ]; then
    (cd "$Work" && exec "$Binary" data out </dev/null >/dev/full 2>"$Scratch/stderr")
    Status=$?
    CheckNoFile "$Work/out.txt"
else
    ln -s /dev/full "$Work/out.txt"
    RunProgram "$Work" "$Scratch" "$Binary" data out
    ExpectStdout
fi
CheckStatus 217 "$Status"
CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
Finish "full-disk-$Case"
