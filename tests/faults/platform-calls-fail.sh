#!/bin/sh
# Every platform call a conversion makes, failed in turn, one run each, with
# the fault tests' build of the program (KOLVANTA_FAULT_PROGRAM, built with
# the platform layer's fault seam). A run with KOLVANTA_FAULT=count first
# says how many calls of each kind the conversion makes; then each kind
# fails at every index up to that count (past 50 calls of a kind, every
# index up to 50 and then about 20 spread over the rest, the last among
# them). The input is about 4 MB, so that it makes several chunks, with an
# old output of 6 MB in place before every run, and is converted
#   file-1 / file-4   from a regular file on 1 and on 4 threads
#   pipe-1 / pipe-4   from a named pipe, copied into TMPDIR first
#   fallback          from a named pipe where no unnamed file can be made
#                     (its attempt failed with EOPNOTSUPP), so that the copy
#                     is a named file unlinked at once
# What each kind's failure must do:
#   open              a user error: "Cannot open input file!" for the first
#                     call, "Cannot open output file!" for the second, exit
#                     status 0, and the old output as it was
#   reserve, thread,  nothing: setting disk aside is only a hint, a thread
#   freespace         refused leaves its work to the others, and where the
#                     free space of the temporary folder cannot be asked
#                     the copy's writes find out, so the run converts as it
#                     does without the failure; the same for the last close
#                     of a run from a pipe, the copy's, after the output's
#   any other         the failure report with the message of its error and
#                     exit status 217
# And every run: no file left in TMPDIR (but the fallback's name where its
# removal was refused, which the run reports), no byte of the old output
# left (a run that failed writing the banner never opened it, and leaves
# it as it was), an output that is empty or a run of whole lines of the
# table, and
# no disk held beyond the output's size (at most one block more than its
# size fills). A failed release of the disk set aside, after a failure in
# the writing pass, must not keep it either: the stop gives it back.
# Usage: platform-calls-fail.sh BINARY CHECKER
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
Checker=$2
Program=${KOLVANTA_FAULT_PROGRAM:-}

[ -n "$Program" ] && [ -x "$Program" ] || Skip "no fault build of the program"
command -v mkfifo >/dev/null 2>&1 || Skip "mkfifo is not installed"
MakeScratch
Folder=$Scratch/tmp
mkdir "$Folder"
awk 'BEGIN { for (I = 1; I <= 120000; I++)
    printf "name-%d;%d;text-of-%d;%d\r\n", I, I * 7, I % 13, I % 1000 }' >"$Scratch/input.csv"
awk 'BEGIN { for (I = 1; I <= 100000; I++) printf "OLD-OUTPUT-LINE %044d\r\n", I }' \
    >"$Scratch/old.txt"
Block=$(stat -f -c %S "$Work")
BannerSize=$(WriteBanner | wc -c)

# The error each kind fails with (Linux numbers: EACCES 13, EIO 5, ENOSPC
# 28, EAGAIN 11) and the messages its report may carry: the stream layer
# reads EIO as the unknown error 161; a fact of the input that cannot be
# read again between the passes reads as a changed input.
Kinds="open read readat write empty reserve release temporary unnamed unlink facts close
freespace thread"
ErrorOf() {
    case $1 in
    open | unlink) echo 13 ;;
    write | reserve | temporary) echo 28 ;;
    thread) echo 11 ;;
    *) echo 5 ;;
    esac
}
MessagesOf() {
    case $1 in
    write | temporary) echo "EInOutError: Disk Full" ;;
    unlink) echo "EInOutError: Access denied" ;;
    facts) echo "EInOutError: Unknown Run-Time error : 161|EInOutError: Invalid input" ;;
    *) echo "EInOutError: Unknown Run-Time error : 161" ;;
    esac
}

# Indices KIND COUNT: the indices of the calls to fail.
Indices() {
    awk -v Count="$2" 'BEGIN {
        for (I = 1; I <= Count && I <= 50; I++) print I
        if (Count > 50) {
            Step = int((Count - 50 + 19) / 20)
            for (I = 50 + Step; I < Count; I += Step) print I
            print Count
        }
    }'
}

# StartRun MODE FAULT: one run of the fault program in Work with the old
# output in place; Status, Scratch/stdout and Scratch/stderr as RunProgram
# leaves them.
StartRun() {
    cp "$Scratch/old.txt" "$Work/out.txt"
    rm -f "$Work/data.csv"
    Threads=${1#*-}
    case $1 in
    file-*)
        ln -s "$Scratch/input.csv" "$Work/data.csv"
        ;;
    *)
        [ "$1" = fallback ] && Threads=1
        mkfifo "$Work/data.csv"
        cat "$Scratch/input.csv" >"$Work/data.csv" 2>/dev/null &
        Writer=$!
        ;;
    esac
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS="$Threads" TMPDIR="$Folder" \
        KOLVANTA_FAULT="$2" "$Program" data out
    # A run that never opened the pipe, or stopped reading it, leaves its
    # writer waiting.
    if [ "$1" != "${1#file}" ]; then
        return
    fi
    kill "$Writer" 2>/dev/null
    wait "$Writer" 2>/dev/null
}

# CountOf KIND [FILE]: the count the last run (or FILE) gave for KIND, or
# nothing.
CountOf() {
    sed -n "s/^call $1 //p" "${2:-$Scratch/stderr}"
}

# CheckLeftovers LABEL KIND: what every run must leave behind.
CheckLeftovers() {
    Left=$(ls -A "$Folder")
    if [ "$2" = unlink ] && [ -n "$Left" ]; then
        # The name whose removal was refused; the file is empty.
        [ "$(find "$Folder" -type f -name 'kolvanta-*' -size 0 | wc -l)" = 1 ] ||
            Fail "$1: TMPDIR holds $Left"
        rm -f "$Folder"/*
    elif [ -n "$Left" ]; then
        Fail "$1: TMPDIR holds $Left"
        rm -f "$Folder"/*
    fi
    # The banner comes before the files are opened: a run that could not
    # write it never opened the old output either.
    if [ "$(wc -c <"$Scratch/stdout")" -lt "$BannerSize" ] &&
        cmp -s "$Work/out.txt" "$Scratch/old.txt"; then
        return
    fi
    if grep -q OLD-OUTPUT "$Work/out.txt"; then
        Fail "$1: the output still holds bytes of the old output"
        return
    fi
    set -- "$1" $(stat -c '%s %b %B' "$Work/out.txt")
    Size=$2
    Allowed=$(((Size + Block - 1) / Block * Block + Block))
    [ $(($3 * $4)) -le "$Allowed" ] ||
        Fail "$1: the output of $Size bytes holds $(($3 * $4)) bytes of disk"
    if [ $((Size % LineLength)) != 0 ] || ! cmp -s -n "$Size" "$Work/out.txt" "$Scratch/table"; then
        Fail "$1: the output's $Size bytes are no run of whole lines of the table"
    fi
}

# CheckUnchanged LABEL: the run converted as it does without a fault.
CheckUnchanged() {
    CheckStatusOf "$1" 0
    CompareFiles "$1: standard output" "$Scratch/table-stdout" "$Scratch/stdout"
    cmp -s "$Work/out.txt" "$Scratch/table" || Fail "$1: the output differs from the table"
    grep -v '^call ' "$Scratch/stderr" >"$Scratch/stderr-rest"
    CheckEmptyStderr "$Scratch/stderr-rest"
}

# CheckStatusOf LABEL EXPECTED
CheckStatusOf() {
    [ "$Status" = "$2" ] || Fail "$1: exit status $Status, expected $2"
}

# CheckFailure LABEL KIND INDEX: the run ended as a failure of KIND must end.
CheckFailure() {
    case $2 in
    open)
        CheckStatusOf "$1" 0
        grep -v '^call ' "$Scratch/stderr" >"$Scratch/stderr-rest"
        CheckEmptyStderr "$Scratch/stderr-rest"
        What=input
        [ "$3" = 2 ] && What=output
        ExpectStdout "Cannot open $What file!"
        cmp -s "$Work/out.txt" "$Scratch/old.txt" || Fail "$1: the old output was changed"
        return
        ;;
    reserve | thread | freespace)
        CheckUnchanged "$1"
        return
        ;;
    close)
        # The copy of an input read once is closed last, after the output;
        # nothing was written through it that the close could lose.
        if [ "$Mode" = "${Mode#file}" ] && [ "$3" = "$Count" ]; then
            CheckUnchanged "$1"
            return
        fi
        ;;
    esac
    CheckStatusOf "$1" 217
    Message=$(sed -n '2s/\r$//p' "$Scratch/stderr")
    case "|$(MessagesOf "$2")|" in
    *"|$Message|"*) CheckFailureReport "$Scratch/stderr" "$Message" ;;
    *) Fail "$1: the report says \"$Message\", not \"$(MessagesOf "$2")\"" ;;
    esac
    grep -q 'Successful conversion' "$Scratch/stdout" && Fail "$1: the run reported success"
    CheckLeftovers "$1" "$2"
}

# RunMode MODE: the count run, then every kind's failures.
RunMode() {
    Prefix=""
    [ "$1" = fallback ] && Prefix="unnamed:1:95,"
    StartRun "$1" "${Prefix}count"
    CheckStatus 0 "$Status"
    cp "$Work/out.txt" "$Scratch/table"
    cp "$Scratch/stdout" "$Scratch/table-stdout"
    cp "$Scratch/stderr" "$Scratch/counts"
    CheckTableShape "$Checker" "$Scratch/table" 120000
    LineLength=$((($(wc -c <"$Scratch/table")) / 120000))
    for Kind in $Kinds; do
        Count=$(CountOf "$Kind" "$Scratch/counts")
        Summary="$1 $Kind: ${Count:-?} calls"
        Fired=0
        for Index in $(Indices "$Kind" "${Count:-0}"); do
            [ "$1" = fallback ] && [ "$Kind" = unnamed ] && [ "$Index" = 1 ] && continue
            StartRun "$1" "$Prefix$Kind:$Index:$(ErrorOf "$Kind"),count"
            Made=$(CountOf "$Kind")
            if [ "$Status" = 0 ] && [ -n "$Made" ] && [ "$Made" -lt "$Index" ]; then
                # Reads of a pipe come in pieces of their own size, and the
                # threads' reads of the input's windows vary with who reads
                # what: a run may make fewer calls than the count run did.
                Summary="$Summary, $Index not reached"
                continue
            fi
            Fired=$((Fired + 1))
            CheckFailure "$1 $Kind:$Index" "$Kind" "$Index"
        done
        echo "$Summary, $Fired runs failed one"
    done
    for First in "write:$(($(CountOf write "$Scratch/counts") / 2)):28" \
        "readat:$(($(CountOf readat "$Scratch/counts") * 3 / 4)):5"; do
        StartRun "$1" "$Prefix$First,release:1:5"
        CheckFailure "$1 $First,release:1" "${First%%:*}" 0
    done
}

for Mode in file-1 file-4 pipe-1 pipe-4 fallback; do
    RunMode "$Mode"
done
Finish platform-calls-fail
