#!/bin/sh
# A conversion stopped by SIGINT, SIGTERM or SIGHUP leaves nothing behind
# that it should not: the signal ends it with the signal's own status, the
# output holds no byte of the old output that was there before the run, and
# no disk is held beyond the output's size (at most one block more than its
# size fills), whether the reservation made for the writing pass was used
# up or not. The input (200 MB of quoted, padded values: on one thread
# about 1.5 s here; a tenth of it in a sanitized build, which runs some ten
# times slower) runs on 1 and on 4 threads, and each signal comes
#   opened     as soon as the program holds its output open
#   measuring  once the old output is cut, before the first table byte
#   writing    once the old output is cut and the table has passed a
#              twelfth of the input's size
# On one thread, where no other thread writes while the handler works,
# what is left is moreover the start of the table. A run that ends before
# its moment comes is said so and not counted.
# Usage: interrupt-output.sh BINARY CHECKER
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
Binary=$1

[ -d /proc/self/fd ] || Skip "no /proc"
# An asynchronous command of a shell starts with SIGINT ignored, which the
# program then keeps; GNU env can hand it the default action back.
env --default-signal=INT true 2>/dev/null || Skip "env cannot reset SIGINT"
MakeScratch
InputSize=200000000
[ "${KOLVANTA_SANITIZED:-0}" = 1 ] && InputSize=20000000
yes ' "ab";  "c;d" ; 12 ;x y ;  q' | head -c "$InputSize" >"$Work/data.csv"
awk 'BEGIN { for (I = 1; I <= 100000; I++) printf "OLD-OUTPUT-LINE %044d\r\n", I }' \
    >"$Scratch/old.txt"
Block=$(stat -f -c %S "$Work")
RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=1 "$Binary" data table
CheckStatus 0 "$Status"

# Reached MOMENT: whether the running program (Program) has come to it.
Reached() {
    case $1 in
    opened)
        for Entry in /proc/"$Program"/fd/*; do
            [ "$(readlink "$Entry" 2>/dev/null)" = "$Work/out.txt" ] && return 0
        done
        return 1
        ;;
    *)
        Size=$(stat -c %s "$Work/out.txt")
        [ "$Size" = 0 ] && Cut=1
        [ "$1" = measuring ] && [ "$Cut" = 1 ] && return 0
        [ "$1" = writing ] && [ "$Cut" = 1 ] && [ "$Size" -gt $((InputSize / 12)) ]
        ;;
    esac
}

# StopAt SIGNAL MOMENT THREADS: one run, signalled at its moment; Status
# is the run's exit status, empty when it ended before.
StopAt() {
    cp "$Scratch/old.txt" "$Work/out.txt"
    (cd "$Work" && exec env --default-signal=INT KOLVANTA_THREADS="$3" "$Binary" data out \
        </dev/null >/dev/null 2>&1) &
    Program=$!
    Tries=0
    Cut=0
    while ! Reached "$2" && [ -d /proc/"$Program" ] && [ "$Tries" -lt 20000 ]; do
        Tries=$((Tries + 1))
    done
    # A process that has ended but was not waited for yet still has its
    # folder, and no descriptors.
    kill -s "$1" "$Program" 2>/dev/null
    # The shell's word on how the run ended goes, the status stays.
    wait "$Program" 2>/dev/null
    Status=$?
}

for Threads in 1 4; do
    for Signal in INT:2 TERM:15 HUP:1; do
        Number=${Signal#*:}
        Signal=${Signal%:*}
        for Moment in opened measuring writing; do
            Label="SIG$Signal $Moment on $Threads thread(s)"
            StopAt "$Signal" "$Moment" "$Threads"
            if [ "$Status" = 0 ]; then
                echo "NOTE: $Label: the run ended before the signal"
                continue
            fi
            [ "$Status" = $((128 + Number)) ] ||
                Fail "$Label: exit status $Status, expected $((128 + Number))"
            grep -q OLD-OUTPUT "$Work/out.txt" &&
                Fail "$Label: the output still holds bytes of the old output"
            set -- $(stat -c '%s %b %B' "$Work/out.txt")
            Allowed=$((($1 + Block - 1) / Block * Block + Block))
            [ $(($2 * $3)) -le "$Allowed" ] ||
                Fail "$Label: the output of $1 bytes holds $(($2 * $3)) bytes of disk"
            if [ "$Threads" = 1 ] && ! cmp -s -n "$1" "$Work/out.txt" "$Work/table.txt"; then
                Fail "$Label: the output's $1 bytes are not the start of the table"
            fi
            echo "$Label: $1 bytes left"
        done
    done
done
Finish interrupt-output
