#!/bin/sh
# The progress line on a pseudo-terminal of 40 columns, narrower than the
# whole line: a regular input of some megabytes whose table goes into a
# named pipe read slowly until the line has been drawn three times
# (narrow_terminal.py has the details).
#   - After a normal run, and after SIGINT in the middle of the writing pass
#     as Ctrl-C sends it, the screen holds the run's own output and nothing
#     else: no row of an old line above the result line, nothing after the
#     banner when interrupted.
#   - No drawing and no erasing reaches the terminal's last column, where
#     the cursor would wrap.
# Usage: progress-narrow-terminal.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null 2>&1 || Skip "python3 is not installed"
Columns=40
Lines=400000
LC_ALL=C awk -v Lines="$Lines" 'BEGIN { for (I = 1; I <= Lines; ++I) printf "item-%d;%d;town\n", I, I * 7 }' >"$Work/many.csv"

{
    WriteBanner
    printf 'Successful conversion of %s records to text lines.\r\n' "$Lines"
} >"$Scratch/expected-run"
WriteBanner >"$Scratch/expected-interrupt"

for Mode in run interrupt; do
    python3 "$Here/narrow_terminal.py" "$Columns" "$Mode" "$Work" "$Scratch/expected-$Mode" \
        "$Scratch/$Mode" "$Binary" many drained
    Status=$?
    [ "$Status" -eq 77 ] && Skip "no pseudo-terminal"
    if [ "$Status" -ne 0 ]; then
        Fail "the progress line on $Columns columns, $Mode"
        od -A d -c "$Scratch/$Mode" | tail -n 24 | sed 's/^/    /'
    fi
done

Finish progress-narrow-terminal
