#!/bin/sh
# The input name denotes a UNIX socket: it exists and is no directory, but
# cannot be opened for reading, so the run reports "Cannot open input file!"
# and leaves the existing output file as it was.
# Usage: input-socket.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null 2>&1 || Skip "no python3 to make a socket"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
    "$Work/data.csv" || Skip "cannot make a socket"
printf 'keep me\n' >"$Work/out.txt"
cp "$Work/out.txt" "$Scratch/expected.txt"

RunProgram "$Work" "$Scratch" "$Binary" data out
CheckStatus 0 "$Status"
ExpectStdout "Cannot open input file!"
CheckEmptyStderr "$Scratch/stderr"
CompareFiles out.txt "$Scratch/expected.txt" "$Work/out.txt"
Finish input-socket
