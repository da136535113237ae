#!/bin/sh
# Names that only a POSIX system can hold: a colon or a backslash is an
# ordinary byte of a name there, so neither takes a name apart nor gives an
# output name a path of its own; only the slash does. Each case writes its
# table where the slash-only rule puts it, and leaves alone a file placed
# beforehand where a colon or backslash taken as a delimiter would have put
# it. No such name can exist on Windows, so the script runs natively only.
# Usage: names-posix.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

printf 'a  1  \r\n' >"$Scratch/expected.txt"
printf 'keep me' >"$Scratch/kept"

# Input | output argument | where the table must go | a file that must stay
# as it was (where a colon or backslash taken as a delimiter would write).
while IFS='|' read -r Input Output Written Kept; do
    rm -rf "$Work" && mkdir "$Work" || exit 2
    case $Input in
    */*) mkdir -p "$Work/${Input%/*}" ;;
    esac
    printf 'a;1\n' >"$Work/$Input.csv"
    if [ -n "$Kept" ]; then
        mkdir -p "$Work/$(dirname "$Kept")"
        cp "$Scratch/kept" "$Work/$Kept"
    fi
    Label="$Input $Output"
    printf 'case: %s\n' "$Label"
    RunProgram "$Work" "$Scratch" "$Binary" "$Input" "$Output"
    CheckStatus 0 "$Status"
    ExpectStdout "Successful conversion of 1 records to text lines."
    CheckEmptyStderr "$Scratch/stderr"
    if [ -f "$Work/$Written" ]; then
        CompareFiles "$Written ($Label)" "$Scratch/expected.txt" "$Work/$Written"
    else
        Fail "$Label did not write $Written"
        (cd "$Work" && find . -type f) | sed 's/^/  found /'
    fi
    if [ -n "$Kept" ]; then
        CompareFiles "$Kept ($Label)" "$Scratch/kept" "$Work/$Kept"
    fi
done <<'EOF'
log-10:30|out|out.txt|log-10:out.txt
d/run:1|res|d/res.txt|d/run:res.txt
a\b|res|res.txt|a\res.txt
a\b|*|a\b.txt|
d/data|x\y|d/x\y.txt|x\y.txt
d/data|C:out|d/C:out.txt|
EOF
Finish names-posix
