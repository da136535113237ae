#!/bin/sh
# The progress line, on a real (pseudo-)terminal. The input is a named pipe
# fed slowly for about two seconds, so the conversion outlasts the second
# after which the line appears, and its size is unknown, so the line shows
# the bytes alone while the pipe is copied; measuring and writing the copy,
# whose size is known, show the share done too.
#   - Standard output and standard error on the terminal: progress lines
#     appear, each one covers the one before, the last is erased with CR,
#     blanks, CR, and then the result line arrives whole; without the
#     progress lines the terminal got exactly the run's usual output.
#   - Standard error a pipe: nothing but the usual output reaches the
#     terminal, and nothing at all the pipe.
#   - KOLVANTA_PROGRESS=0: nothing extra on the terminal either.
# Usage: progress-on-terminal.sh BINARY CHECKER, with KOLVANTA_RUN_ON_TERMINAL
# naming the program that runs a command on a pseudo-terminal.
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
# The commands run in the work folder, so relative names are made whole.
Absolute() {
    case $1 in
    /*) printf '%s' "$1" ;;
    *) printf '%s/%s' "$(pwd)" "$1" ;;
    esac
}
[ -n "${KOLVANTA_RUN_ON_TERMINAL:-}" ] || Skip "KOLVANTA_RUN_ON_TERMINAL names no terminal runner"
command -v mkfifo >/dev/null 2>&1 || Skip "mkfifo is not installed"
Binary=$(Absolute "$1")
OnTerminal=$(Absolute "$KOLVANTA_RUN_ON_TERMINAL")
Records=120

MakeScratch
{
    WriteBanner
    printf 'Successful conversion of %s records to text lines.\r\n' "$Records"
} >"$Scratch/expected"

# FeedSlowly FIFO: one record every 15 ms or so, then the pipe is closed.
FeedSlowly() {
    Index=1
    while [ "$Index" -le "$Records" ]; do
        printf 'item-%d;%d;town\n' "$Index" "$Index"
        sleep 0.015
        Index=$((Index + 1))
    done >"$1"
}

# RunSlowly LABEL COMMAND...: runs COMMAND on the terminal in the work
# folder while the pipe is fed; the transcript lands in Scratch/LABEL.
RunSlowly() {
    Label=$1
    shift
    rm -f "$Work/slow.csv"
    mkfifo "$Work/slow.csv" || exit 2
    FeedSlowly "$Work/slow.csv" &
    Feeder=$!
    (cd "$Work" && exec "$OnTerminal" "$Scratch/$Label" "$@")
    Status=$?
    # The program reads until the feeder closes the pipe, so the feeder is
    # done by now, unless the program never opened the pipe and left it
    # waiting; the checks of the output then fail.
    kill "$Feeder" 2>/dev/null
    wait "$Feeder" 2>/dev/null
    CheckStatus 0 "$Status"
}

# Takes the terminal's bytes apart at every CR. A progress line is drawn as
# CR and its text, padded with blanks to the length of the one before; the
# last is erased by CR, blanks and CR. Writes the transcript without them to
# Scratch/LABEL.clean and prints what is wrong, if anything.
RunSlowly both "$Binary" slow out
LC_ALL=C awk -v Clean="$Scratch/both.clean" -v Result="Successful conversion of $Records records to text lines." '
    BEGIN { RS = "\r"; Draws = 0; Longest = 0; Erased = 0; Joined = 1 }
    function Problem(Text) { if (!Found) print Text; Found = 1 }
    {
        Text = $0
        Bare = Text
        sub(/ +$/, "", Bare)
        if (Bare ~ /^reading [0-9]+(\.[0-9])? (B|kB|MB)$/ ||
            Bare ~ /^(reading|writing) [0-9]+ %  [0-9]+(\.[0-9])? of [0-9]+(\.[0-9])? (B|kB|MB)$/) {
            if (Erased) Problem("a progress line after the erasing: \"" Bare "\"")
            if (length(Text) < Longest) Problem("\"" Bare "\" leaves part of a longer line standing")
            if (length(Text) > Longest) Longest = length(Text)
            ++Draws
            Last = NR
            next
        }
        if (Text ~ /^ +$/ && Draws > 0 && Last == NR - 1) {
            if (length(Text) < Longest) Problem("the erasing blanks cover " length(Text) " of " Longest " bytes")
            ++Erased
            Joined = 1
            next
        }
        if (Draws > 0 && !Erased) Problem("\"" Text "\" follows a progress line that was not erased")
        if (Erased && Last == NR - 2 && Text != Result) Problem("the erasing is followed by \"" Text "\", not the result line")
        printf "%s%s", (Joined ? "" : "\r"), Text >Clean
        Joined = 0
    }
    END {
        if (Draws == 0) Problem("no progress line was drawn")
        if (Erased != 1) Problem("the progress line was erased " Erased " times")
        printf "" >>Clean
    }' "$Scratch/both" >"$Scratch/problems"
if [ -s "$Scratch/problems" ]; then
    Fail "on the terminal: $(cat "$Scratch/problems")"
    od -A d -c "$Scratch/both" | head -n 40 | sed 's/^/    /'
fi
CompareFiles "the terminal without the progress lines" "$Scratch/expected" "$Scratch/both.clean"

# Standard error into a pipe: the program sees no terminal there. The shell
# keeps standard output on the terminal (descriptor 3) and sends standard
# error through cat into a file.
RunSlowly piped sh -c '{ "$0" slow out 2>&1 1>&3 | cat >../stderr; } 3>&1' "$Binary"
CompareFiles "the terminal, standard error a pipe" "$Scratch/expected" "$Scratch/piped"
CheckEmptyStderr "$Scratch/stderr"

RunSlowly off env KOLVANTA_PROGRESS=0 "$Binary" slow out
CompareFiles "the terminal under KOLVANTA_PROGRESS=0" "$Scratch/expected" "$Scratch/off"

Finish progress-on-terminal
