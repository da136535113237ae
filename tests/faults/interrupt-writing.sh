#!/bin/sh
# Stops in the writing pass on several threads, at random moments: a
# conversion of some 300 MB (a tenth of it in a sanitized build), its old
# output 4 MB of other lines, is stopped by SIGINT, SIGTERM and SIGHUP in
# turn once the table has passed a size drawn at random below its end. Every
# stop must leave
#   - the signal's own status (128 plus its number);
#   - an output that is the start of the uninterrupted run's table, byte for
#     byte, and ends at one of its line ends (or is empty): no torn line, no
#     zero bytes, nothing of the old output;
#   - disk for that size and no more: no hole below it (fewer blocks than
#     the size fills), nothing set aside beyond it (more than a block past).
# How long each run took to end after its signal is printed, not checked.
# Usage: interrupt-writing.sh BINARY CHECKER CASE, CASE MODE-THREADS, MODE
# default or quoted (KOLVANTA_QUOTES=csv), e.g. default-8; STOPS in the
# environment sets how many stops (24 unless set).
. "$(dirname "$0")/lib.sh"

[ -d /proc/self/fd ] || Skip "no /proc"
# An asynchronous command of a shell starts with SIGINT ignored, which the
# program then keeps; GNU env can hand it the default action back.
env --default-signal=INT true 2>/dev/null || Skip "env cannot reset SIGINT"
Mode=${Case%-*}
Threads=${Case##*-}
Stops=${STOPS:-24}
case $Mode in
default) Quotes=none ;;
quoted) Quotes=csv ;;
*)
    printf 'unknown case %s\n' "$Case"
    exit 2
    ;;
esac

InputSize=300000000
[ "${KOLVANTA_SANITIZED:-0}" = 1 ] && InputSize=30000000
# Six fields of differing lengths, every line another, so that a line out
# of its place shows; under quotes some values hold separators and quotes.
awk -v Size="$InputSize" -v Quotes="$Quotes" 'BEGIN {
    for (Line = 1; Written < Size; Line++) {
        if (Quotes == "csv" && Line % 3 == 0) {
            Text = sprintf("\"n;%d\";%d;\"q\"\"%d\";w%d;%d.5;end\n", Line, Line * 7 % 1000, Line % 97, Line % 13, Line % 100000)
        } else {
            Text = sprintf("name-%d;%d;x%d;w%d;%d.5;end\n", Line, Line * 7 % 1000, Line % 97, Line % 13, Line % 100000)
        }
        printf "%s", Text
        Written += length(Text)
    }
}' >"$Work/data.csv"
awk 'BEGIN { for (I = 1; I <= 80000; I++) printf "OLD-OUTPUT-LINE %034d\r\n", I }' \
    >"$Scratch/old.txt"
Block=$(stat -f -c %S "$Work")
RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS="$Threads" KOLVANTA_QUOTES="$Quotes" \
    "$Binary" data table
CheckStatus 0 "$Status"
TableSize=$(stat -c %s "$Work/table.txt")

# A number from 0 to 2^32 - 1.
RandomNumber() {
    od -An -N4 -tu4 /dev/urandom | tr -d ' '
}

# StopPast SIGNAL SIZE: one run, signalled once its old output is emptied
# and the table has passed SIZE bytes; Status is the run's exit status and
# Took the milliseconds from the signal to its end.
StopPast() {
    cp "$Scratch/old.txt" "$Work/out.txt"
    (cd "$Work" && exec env --default-signal=INT KOLVANTA_THREADS="$Threads" \
        KOLVANTA_QUOTES="$Quotes" "$Binary" data out </dev/null >/dev/null 2>&1) &
    Program=$!
    Emptied=0
    while [ -d /proc/"$Program" ]; do
        Size=$(stat -c %s "$Work/out.txt")
        [ "$Size" = 0 ] && Emptied=1
        [ "$Emptied" = 1 ] && [ "$Size" -ge "$2" ] && break
    done
    Sent=$(date +%s%N)
    kill -s "$1" "$Program" 2>/dev/null
    wait "$Program" 2>/dev/null
    Status=$?
    Took=$((($(date +%s%N) - Sent) / 1000000))
}

Wrong=0
Tried=0
Longest=0
Stop=0
while [ "$Stop" -lt "$Stops" ]; do
    Stop=$((Stop + 1))
    case $((Stop % 3)) in
    0) Signal=INT Number=2 ;;
    1) Signal=TERM Number=15 ;;
    *) Signal=HUP Number=1 ;;
    esac
    Past=$((1 + $(RandomNumber) % (TableSize - 1)))
    StopPast "$Signal" "$Past"
    Label="$Mode on $Threads threads, SIG$Signal past $Past bytes"
    if [ "$Status" = 0 ]; then
        echo "NOTE: $Label: the run ended before the signal"
        continue
    fi
    Tried=$((Tried + 1))
    [ "$Took" -gt "$Longest" ] && Longest=$Took
    Before=$Failed
    Failed=0
    [ "$Status" = $((128 + Number)) ] ||
        Fail "$Label: exit status $Status, expected $((128 + Number))"
    set -- $(stat -c '%s %b %B' "$Work/out.txt")
    Left=$1
    Held=$(($2 * $3))
    if [ "$Left" -gt "$TableSize" ] || ! cmp -s -n "$Left" "$Work/out.txt" "$Work/table.txt"; then
        Fail "$Label: the output's $Left bytes are not the start of the table"
        cmp -n "$Left" "$Work/out.txt" "$Work/table.txt" 2>&1 | sed 's/^/  /'
    elif [ "$Left" -gt 0 ] && [ "$(tail -c 1 "$Work/out.txt" | od -An -tx1 | tr -d ' ')" != 0a ]; then
        Fail "$Label: the output's $Left bytes end inside a line"
    fi
    [ "$Held" -le $((($Left + Block - 1) / Block * Block + Block)) ] ||
        Fail "$Label: the output of $Left bytes holds $Held bytes of disk"
    [ $((Held + Block)) -ge "$Left" ] ||
        Fail "$Label: the output of $Left bytes holds only $Held bytes of disk: a hole"
    [ "$Failed" = 1 ] && Wrong=$((Wrong + 1))
    [ "$Before" = 1 ] && Failed=1
    echo "$Label: $Left bytes left, ended $Took ms after the signal"
done
echo "$Mode on $Threads threads: $Tried stops in the writing pass, $Wrong wrong, the longest took $Longest ms to end"
[ "$Tried" -gt 0 ] || Fail "no run was stopped before its end"
Finish "interrupt-writing-$Case"
