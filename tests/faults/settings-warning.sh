#!/bin/sh
# Settings from the environment that cannot be used: a KOLVANTA_THREADS
# that is no whole number from 1 to the cap, a KOLVANTA_PROGRESS that is
# neither 0 nor 1, and so on, gives exactly one warning line on standard error naming
# the variable and what is used instead, and the run converts as it would
# without the variable. A valid count gives no warning.
#   - A small input takes one thread, so the warning names 1.
#   - An input of 1 MiB or more takes one thread per usable processor, at
#     most 8 and at most one for every two chunks of 256 KiB (this one of
#     1.4 MB: 2), and the warning names that count.
#   - KOLVANTA_PROGRESS is warned about whether standard error is a
#     terminal or not; on a terminal the transcript holds the warning once.
# Usage: settings-warning.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

Cap=32

printf 'Name;Qty\nApple;1250\nKiwi;7\n' >"$Work/small.csv"
printf 'Name    Qty  \r\nApple  1250  \r\nKiwi      7  \r\n' >"$Scratch/small.txt"
# 1 MiB and a little more of short records, two columns of fixed width.
awk 'BEGIN { for (i = 0; i < 80000; i++) printf "item%06d;%06d\n", i, i }' >"$Work/large.csv"
awk 'BEGIN { for (i = 0; i < 80000; i++) printf "item%06d  %06d  \r\n", i, i }' \
    >"$Scratch/large.txt"
Processors=$(nproc 2>/dev/null || echo 1)
[ "$Processors" -gt 8 ] && Processors=8
ByChunks=$(($(wc -c <"$Work/large.csv") / (2 * 262144)))
[ "$ByChunks" -lt 1 ] && ByChunks=1
[ "$Processors" -gt "$ByChunks" ] && Processors=$ByChunks

# ExpectConverted INPUT RECORDS: the run succeeded and wrote the table.
ExpectConverted() {
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of $2 records to text lines."
    CompareFiles "$1.txt" "$Scratch/$1.txt" "$Work/$1.txt"
}

# ExpectWarning VARIABLE VALUE PROBLEM INSTEAD: standard error holds that
# one line and nothing else.
ExpectWarning() {
    printf 'Warning: %s="%s" %s; %s\r\n' "$1" "$2" "$3" "$4" >"$Scratch/expected-stderr"
    CompareFiles "standard error" "$Scratch/expected-stderr" "$Scratch/stderr"
}

NotACount="is not a whole number from 1 to $Cap"
for Value in abc 0 -3 -1 '' 8x ' 8' 8.0 +2 $((Cap + 1)) 1024 18446744073709551615; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS="$Value" "$Binary" small '*'
    ExpectConverted small 3
    ExpectWarning KOLVANTA_THREADS "$Value" "$NotACount" "1 thread is used instead."
done

RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=abc "$Binary" large '*'
ExpectConverted large 80000
if [ "$Processors" = 1 ]; then
    Instead="1 thread is used instead."
else
    Instead="$Processors threads are used instead."
fi
ExpectWarning KOLVANTA_THREADS abc "$NotACount" "$Instead"

# A value this long is cut in the warning.
Long=12345678901234567890123456789012345678901234567890
RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=$Long "$Binary" small '*'
ExpectConverted small 3
ExpectWarning KOLVANTA_THREADS "$(printf '%s' "$Long" | cut -c1-40)..." "$NotACount" \
    "1 thread is used instead."

# Control bytes in a value are shown escaped, so the warning stays one
# line and sends the terminal no escape sequence.
RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS="$(printf '\033[31mRED')" "$Binary" small '*'
ExpectConverted small 3
ExpectWarning KOLVANTA_THREADS '\x1B[31mRED' "$NotACount" "1 thread is used instead."
RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS="$(printf '4\n.')" "$Binary" small '*'
ExpectConverted small 3
ExpectWarning KOLVANTA_THREADS '4\n.' "$NotACount" "1 thread is used instead."

# KOLVANTA_PROGRESS is warned about like the others where standard error is
# no terminal too; 0 and 1 are no mistake.
RunProgram "$Work" "$Scratch" env KOLVANTA_PROGRESS=yes "$Binary" small '*'
ExpectConverted small 3
ExpectWarning KOLVANTA_PROGRESS yes "is neither 0 nor 1" \
    "the progress line is shown on a terminal."
for Value in 0 1; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_PROGRESS=$Value "$Binary" small '*'
    ExpectConverted small 3
    CheckEmptyStderr "$Scratch/stderr"
done

# KOLVANTA_CPU knows baseline and avx2; the table is the same whichever
# step runs.
for Value in old BASELINE AVX2 avx512 ''; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_CPU="$Value" "$Binary" small '*'
    ExpectConverted small 3
    ExpectWarning KOLVANTA_CPU "$Value" "is neither baseline nor avx2" \
        "the fastest step this processor runs is used."
done
for Value in baseline avx2; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_CPU=$Value "$Binary" large '*'
    ExpectConverted large 80000
    CheckEmptyStderr "$Scratch/stderr"
done

# KOLVANTA_QUOTES knows csv and none; the small table holds no quote and
# so is the same either way. A quoted value never closed converts, with one
# warning line on where it opens.
for Value in CSV yes ''; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_QUOTES="$Value" "$Binary" small '*'
    ExpectConverted small 3
    ExpectWarning KOLVANTA_QUOTES "$Value" "is neither csv nor none" \
        "every separator cuts, as without it."
done
for Value in csv none; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_QUOTES=$Value "$Binary" small '*'
    ExpectConverted small 3
    CheckEmptyStderr "$Scratch/stderr"
done
printf 'Name;Note\r\n"Ann";"one;\r\ntwo"\n"Bo";"open\n' >"$Work/open.csv"
printf 'Name  Note      \r\nAnn   one; two  \r\nBo    open      \r\n' >"$Scratch/open.txt"
RunProgram "$Work" "$Scratch" env KOLVANTA_QUOTES=csv "$Binary" open '*'
ExpectConverted open 3
printf 'Warning: a quoted value that opens at byte 35 (line 4) is never closed; it runs to the end of the input.\r\n' \
    >"$Scratch/expected-stderr"
CompareFiles "standard error" "$Scratch/expected-stderr" "$Scratch/stderr"

# KOLVANTA_WIDTH knows display and bytes; the small table is ASCII and so
# the same either way.
for Value in screen DISPLAY ''; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_WIDTH="$Value" "$Binary" small '*'
    ExpectConverted small 3
    ExpectWarning KOLVANTA_WIDTH "$Value" "is neither display nor bytes" \
        "widths count bytes, as without it."
done
for Value in display bytes; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_WIDTH=$Value "$Binary" small '*'
    ExpectConverted small 3
    CheckEmptyStderr "$Scratch/stderr"
done

for Value in 1 3 $Cap; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=$Value "$Binary" large '*'
    ExpectConverted large 80000
    CheckEmptyStderr "$Scratch/stderr"
done

# A TMPDIR that names no folder (nothing there, or a file) is warned about
# too, and an input read once is copied into the system's own folder.
mkfifo "$Work/piped.csv"
cp "$Scratch/small.txt" "$Scratch/piped.txt"
for Folder in "$Scratch/no-such-folder" "$Scratch/small.txt"; do
    cat "$Work/small.csv" >"$Work/piped.csv" &
    RunProgram "$Work" "$Scratch" env TMPDIR="$Folder" "$Binary" piped '*'
    wait
    ExpectConverted piped 3
    ExpectWarning TMPDIR "$Folder" "is no folder that can be written" \
        "the system's temporary folder is used instead."
done
rm -f "$Work/piped.csv" "$Work/piped.txt"

if [ -n "${KOLVANTA_RUN_ON_TERMINAL:-}" ]; then
    OnTerminal=$KOLVANTA_RUN_ON_TERMINAL
    case $OnTerminal in /*) ;; *) OnTerminal=$(pwd)/$OnTerminal ;; esac
    case $Binary in /*) Program=$Binary ;; *) Program=$(pwd)/$Binary ;; esac
    (cd "$Work" && exec env KOLVANTA_PROGRESS=yes "$OnTerminal" "$Scratch/terminal" \
        "$Program" small '*')
    CheckStatus 0 $?
    Warning='Warning: KOLVANTA_PROGRESS="yes" is neither 0 nor 1; the progress line is shown on a terminal.'
    Count=$(grep -c -F "$Warning" "$Scratch/terminal")
    [ "$Count" = 1 ] || Fail "the terminal got the progress warning $Count times, not once"
    CompareFiles "small.txt" "$Scratch/small.txt" "$Work/small.txt"
    for Value in 0 1; do
        (cd "$Work" && exec env KOLVANTA_PROGRESS=$Value "$OnTerminal" "$Scratch/terminal" \
            "$Program" small '*')
        grep -q Warning "$Scratch/terminal" && Fail "KOLVANTA_PROGRESS=$Value gave a warning"
    done
fi
Finish settings-warning
