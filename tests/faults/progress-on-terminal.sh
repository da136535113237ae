#!/bin/sh
# The progress line, on a real (pseudo-)terminal.
#   - An input of unknown size (a named pipe fed slowly for about two
#     seconds): the line shows the bytes read, the rate and the time while
#     the pipe is copied; measuring and writing the copy, whose size is
#     known, show the share of the job too.
#   - A regular input whose output is a named pipe read slowly, so that the
#     writing pass lasts two seconds or more: the line shows the share of
#     the whole job, which never goes back, the bytes, the rate, the time
#     elapsed and the time left.
#   - In both, progress lines appear, each one covers the one before, the
#     last is erased with CR, blanks, CR, and then the result line arrives
#     whole; without the progress lines the terminal got exactly the run's
#     usual output.
#   - SIGINT in the middle of the writing pass, as Ctrl-C sends it: the line
#     is erased, nothing follows, and the status is that of the signal.
#   - Standard error a pipe: nothing but the usual output reaches the
#     terminal, and nothing at all the pipe.
#   - KOLVANTA_PROGRESS=0: nothing extra on the terminal either.
# Usage: progress-on-terminal.sh BINARY CHECKER, with KOLVANTA_RUN_ON_TERMINAL
# naming the program that runs a command on a pseudo-terminal.
. "$(dirname "$0")/lib.sh"

[ -n "${KOLVANTA_RUN_ON_TERMINAL:-}" ] || Skip "KOLVANTA_RUN_ON_TERMINAL names no terminal runner"
command -v mkfifo >/dev/null 2>&1 || Skip "mkfifo is not installed"
# The commands run in the work folder, so the runner's name is made whole.
OnTerminal=$(Absolute "$KOLVANTA_RUN_ON_TERMINAL")
Records=120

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

# CheckTranscript LABEL ENDING: takes the terminal's bytes apart at every
# CR. A progress line is drawn as CR and its text, padded with blanks to the
# length of the one before; the last is erased by CR, blanks and CR. ENDING
# is the line that must follow the erasing, or empty when nothing may
# follow it (an interrupted run). Writes the transcript without the
# progress lines to Scratch/LABEL.clean and fails with what is wrong.
CheckTranscript() {
    LC_ALL=C awk -v Clean="$Scratch/$1.clean" -v Result="$2" '
    BEGIN {
        RS = "\r"; Draws = 0; Longest = 0; Erased = 0; Joined = 1; Percent = -1; ErasedAt = 0
        Time = "[0-9]+:[0-5][0-9]:[0-5][0-9]"
        Rate = "(([0-9]+\\.[0-9] [kM]|[0-9]+ )B|- MB)/s"
        Amount = "[0-9]+(\\.[0-9])?"
        ReadLine = "^" Amount " (B|kB|MB) read  " Rate "  " Time " elapsed$"
        ShareLine = "^[0-9]+ %  " Amount " of " Amount " (B|kB|MB)  " Rate "  " Time " elapsed  (" Time "|-:--:--) left$"
    }
    function Problem(Text) { if (!Found) print Text; Found = 1 }
    {
        Text = $0
        Bare = Text
        sub(/ +$/, "", Bare)
        if (Bare ~ ReadLine || Bare ~ ShareLine) {
            if (Erased) Problem("a progress line after the erasing: \"" Bare "\"")
            if (length(Text) < Longest) Problem("\"" Bare "\" leaves part of a longer line standing")
            if (length(Text) > Longest) Longest = length(Text)
            if (Bare ~ ShareLine) {
                Share = Bare
                sub(/ .*/, "", Share)
                if (Share + 0 < Percent) Problem("the share went back from " Percent " to " Share " %")
                if (Share + 0 > 100) Problem("the share is " Share " %")
                Percent = Share + 0
            }
            ++Draws
            Last = NR
            next
        }
        if (Text ~ /^ +$/ && Draws > 0 && Last == NR - 1) {
            if (length(Text) < Longest) Problem("the erasing blanks cover " length(Text) " of " Longest " bytes")
            ++Erased
            ErasedAt = NR
            Joined = 1
            next
        }
        if (Draws > 0 && !Erased) Problem("\"" Text "\" follows a progress line that was not erased")
        if (Erased && ErasedAt == NR - 1 && Result == "") Problem("the erasing is followed by \"" Text "\"")
        if (Erased && ErasedAt == NR - 1 && Text != Result) Problem("the erasing is followed by \"" Text "\", not the result line")
        printf "%s%s", (Joined ? "" : "\r"), Text >Clean
        Joined = 0
    }
    END {
        if (Draws == 0) Problem("no progress line was drawn")
        if (Erased != 1) Problem("the progress line was erased " Erased " times")
        printf "" >>Clean
    }' "$Scratch/$1" >"$Scratch/problems"
    if [ -s "$Scratch/problems" ]; then
        Fail "$1 on the terminal: $(cat "$Scratch/problems")"
        od -A d -c "$Scratch/$1" | head -n 40 | sed 's/^/    /'
    fi
}

RunSlowly both "$Binary" slow out
CheckTranscript both "Successful conversion of $Records records to text lines."
CompareFiles "the terminal without the progress lines" "$Scratch/expected" "$Scratch/both.clean"

# A regular input of some megabytes whose output goes into a named pipe that
# takes 64 KiB about every 20 ms: the writing pass waits for the reader.
Lines=400000
LC_ALL=C awk -v Lines="$Lines" 'BEGIN { for (I = 1; I <= Lines; ++I) printf "item-%d;%d;town\n", I, I * 7 }' >"$Work/many.csv"
ReadSlowly() {
    while :; do
        Got=$(dd bs=65536 count=1 2>/dev/null | wc -c)
        [ "$Got" -gt 0 ] || break
        sleep 0.02
    done <"$1"
}

# RunDrained LABEL STATUS [-i MILLISECONDS]: converts many.csv on the
# terminal into the slowly read pipe; the transcript lands in Scratch/LABEL.
RunDrained() {
    Label=$1
    Expected=$2
    shift 2
    rm -f "$Work/drained.txt"
    mkfifo "$Work/drained.txt" || exit 2
    ReadSlowly "$Work/drained.txt" &
    Reader=$!
    (cd "$Work" && exec "$OnTerminal" "$@" "$Scratch/$Label" "$Binary" many drained)
    Status=$?
    wait "$Reader" 2>/dev/null
    CheckStatus "$Expected" "$Status"
}

RunDrained drained 0
CheckTranscript drained "Successful conversion of $Lines records to text lines."
{
    WriteBanner
    printf 'Successful conversion of %s records to text lines.\r\n' "$Lines"
} >"$Scratch/expected-drained"
CompareFiles "the terminal without the progress lines" "$Scratch/expected-drained" "$Scratch/drained.clean"

# Ctrl-C after 1.6 seconds: the line stands by then, and the writing pass
# has a second or more to go. The shell reports such an end as 130.
RunDrained interrupted 130 -i 1600
CheckTranscript interrupted ""
WriteBanner >"$Scratch/expected-interrupted"
CompareFiles "the terminal after the interrupt" "$Scratch/expected-interrupted" "$Scratch/interrupted.clean"

# Standard error into a pipe: the program sees no terminal there. The shell
# keeps standard output on the terminal (descriptor 3) and sends standard
# error through cat into a file.
RunSlowly piped sh -c '{ "$0" slow out 2>&1 1>&3 | cat >../stderr; } 3>&1' "$Binary"
CompareFiles "the terminal, standard error a pipe" "$Scratch/expected" "$Scratch/piped"
CheckEmptyStderr "$Scratch/stderr"

RunSlowly off env KOLVANTA_PROGRESS=0 "$Binary" slow out
CompareFiles "the terminal under KOLVANTA_PROGRESS=0" "$Scratch/expected" "$Scratch/off"

Finish progress-on-terminal
