#!/bin/sh
# The input file exists but its mode is 000: the run reports "Cannot open
# input file!" and leaves the existing output file (writable by anyone, so a
# wrong attempt to create it would show) as it was. Root may open any file,
# so as root the program runs as the unprivileged user 65534 through setpriv.
# Usage: input-no-permission.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

set --
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || Skip "root without setpriv"
    set -- setpriv --reuid=65534 --regid=65534 --clear-groups
fi
chmod 755 "$Scratch" "$Work"
printf 'a;b\r\n' >"$Work/data.csv"
chmod 000 "$Work/data.csv"
printf 'keep me\n' >"$Work/out.txt"
chmod 666 "$Work/out.txt"
cp "$Work/out.txt" "$Scratch/expected.txt"

# The build folder may be closed to that user; a copy in the scratch folder
# is not.
cp "$Binary" "$Scratch/kolvanta"
chmod 755 "$Scratch/kolvanta"

RunProgram "$Work" "$Scratch" "$@" "$Scratch/kolvanta" data out
CheckStatus 0 "$Status"
ExpectStdout "Cannot open input file!"
CheckEmptyStderr "$Scratch/stderr"
CompareFiles out.txt "$Scratch/expected.txt" "$Work/out.txt"
Finish input-no-permission
