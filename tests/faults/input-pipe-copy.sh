#!/bin/sh
# An input that can be read only once (here a named pipe) is copied as it
# comes into an unnamed file in TMPDIR, and both passes read the copy. The
# copy never has a name in the folder and never outlives the run.
#   large        200 MB through the pipe: the same bytes as the regular file,
#                peak resident memory within the bound of a regular file
#                (64 MiB and 8 bytes per column and thread;
#                not in a sanitized build), and TMPDIR empty afterwards
#   full-folder  TMPDIR on a 64 KiB file system (a tmpfs in a mount
#                namespace of its own) and 1 MB through the pipe: the failure
#                report "Disk Full", exit status 217, an empty output, and
#                the file system's space all free again afterwards
#   killed       the run killed by SIGTERM and by SIGKILL while it copies:
#                nothing is left in TMPDIR
# Usage: input-pipe-copy.sh BINARY CHECKER CASE
. "$(dirname "$0")/lib.sh"

command -v mkfifo >/dev/null 2>&1 || Skip "mkfifo is not installed"
Folder=$Scratch/tmp
mkdir "$Folder"
mkfifo "$Work/data.csv"

# CheckFolderEmpty: TMPDIR holds no entry.
CheckFolderEmpty() {
    Left=$(ls -A "$Folder")
    [ -z "$Left" ] || Fail "TMPDIR holds $Left"
}

case $Case in
large)
    # The bound holds only where GNU time measures it, and not in a
    # sanitized build, which holds freed memory.
    Measure=""
    if [ "${KOLVANTA_SANITIZED:-0}" = 0 ] && [ -x /usr/bin/time ] &&
        /usr/bin/time -f %M true >/dev/null 2>&1; then
        Measure="/usr/bin/time -f %M -o $Scratch/rss"
    fi
    Threads=4
    yes 'abcdefgh;12345678;ijklmnop;-42' | head -c 200000000 >"$Work/file.csv"
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=$Threads "$Binary" file file
    CheckStatus 0 "$Status"
    cp "$Scratch/stdout" "$Scratch/file-stdout"
    cat "$Work/file.csv" >"$Work/data.csv" &
    Writer=$!
    # shellcheck disable=SC2086 # Measure is a command and its arguments
    RunProgram "$Work" "$Scratch" env TMPDIR="$Folder" KOLVANTA_THREADS=$Threads $Measure \
        "$Binary" data out
    wait "$Writer" || Fail "the writer of the pipe failed"
    CheckStatus 0 "$Status"
    CompareFiles "standard output" "$Scratch/file-stdout" "$Scratch/stdout"
    CompareFiles out.txt "$Work/file.txt" "$Work/out.txt"
    CheckFolderEmpty
    if [ -n "$Measure" ]; then
        Rss=$(tail -n 1 "$Scratch/rss")
        # Four columns.
        Bound=$(((64 * 1024 * 1024 + 8 * 4 * Threads) / 1024))
        [ "$Rss" -le "$Bound" ] || Fail "peak resident set $Rss KiB, bound $Bound KiB"
        echo "peak resident set $Rss KiB, bound $Bound KiB"
    fi
    ;;
full-folder)
    command -v unshare >/dev/null 2>&1 || Skip "unshare is not installed"
    yes 'abcdefgh;12345678' | head -c 1000000 >"$Scratch/input"
    # The writer ends with the program, which closes the pipe when it fails.
    cat "$Scratch/input" >"$Work/data.csv" 2>/dev/null &
    Writer=$!
    # Inside a user and mount namespace of its own, a tmpfs of 64 KiB over
    # the folder; the free blocks before and after the run are kept.
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare -rm sh -c '
        mount -t tmpfs -o size=64k kolvanta-full "$1" || exit 77
        stat -f -c %f "$1" >"$4/free-before"
        (cd "$2" && TMPDIR=$1 exec "$3" data out </dev/null >"$4/stdout" 2>"$4/stderr")
        echo $? >"$4/status"
        stat -f -c %f "$1" >"$4/free-after"
        ls -A "$1" >"$4/left"' sh "$Folder" "$Work" "$Binary" "$Scratch" 2>"$Scratch/unshare"
    Outer=$?
    if [ ! -s "$Scratch/status" ]; then
        kill "$Writer" 2>/dev/null
        Skip "no tmpfs in a mount namespace of its own (status $Outer: $(cat "$Scratch/unshare"))"
    fi
    wait "$Writer"
    CheckStatus 217 "$(cat "$Scratch/status")"
    ExpectStdout
    CheckFailureReport "$Scratch/stderr" "EInOutError: Disk Full"
    CheckEmptyFile "$Work/out.txt"
    [ -s "$Scratch/left" ] && Fail "the full folder holds $(cat "$Scratch/left")"
    [ "$(cat "$Scratch/free-before")" = "$(cat "$Scratch/free-after")" ] ||
        Fail "free blocks $(cat "$Scratch/free-before") before the run, $(cat "$Scratch/free-after") after"
    ;;
killed)
    [ -d /proc/self/fd ] || Skip "no /proc"
    yes 'abcdefgh;12345678' | head -c 3000000 >"$Scratch/input"
    for Signal in TERM KILL; do
        # The writer gives more than a block of the copy, then holds the
        # pipe open, so that the run is still copying when it is killed.
        (cat "$Scratch/input" && exec sleep 60) >"$Work/data.csv" &
        Writer=$!
        (cd "$Work" && TMPDIR=$Folder exec "$Binary" data out </dev/null >/dev/null 2>&1) &
        Program=$!
        # Waits until the program holds its copy, with bytes in it.
        Copying=0
        Tries=0
        while [ "$Copying" = 0 ] && [ "$Tries" -lt 200 ]; do
            for Entry in /proc/"$Program"/fd/*; do
                case $(readlink "$Entry" 2>/dev/null) in
                "$Folder"/*)
                    [ "$(stat -L -c %s "$Entry" 2>/dev/null || echo 0)" -gt 0 ] && Copying=1
                    ;;
                esac
            done
            Tries=$((Tries + 1))
            [ "$Copying" = 0 ] && sleep 0.05
        done
        [ "$Copying" = 1 ] || Fail "SIG$Signal: the program never held a copy with bytes in TMPDIR"
        CheckFolderEmpty
        kill -"$Signal" "$Program"
        wait "$Program"
        Status=$?
        kill "$Writer" 2>/dev/null
        wait "$Writer" 2>/dev/null
        [ "$Status" -gt 128 ] || Fail "SIG$Signal: exit status $Status, not a kill"
        CheckFolderEmpty
    done
    ;;
*)
    echo "unknown case $Case" >&2
    exit 2
    ;;
esac
Finish "input-pipe-copy-$Case"
