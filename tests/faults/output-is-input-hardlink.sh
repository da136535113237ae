#!/bin/sh
# The output name is a hard link to the input: creating it would empty the
# input, so the run reports "Cannot open output file!" and the input keeps
# its bytes.
# Usage: output-is-input-hardlink.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

printf 'a;b\r\nc;d\r\n' >"$Work/data.csv"
cp "$Work/data.csv" "$Scratch/expected.txt"
ln "$Work/data.csv" "$Work/out.txt"

RunProgram "$Work" "$Scratch" "$Binary" data out
CheckStatus 0 "$Status"
ExpectStdout "Cannot open output file!"
CheckEmptyStderr "$Scratch/stderr"
CompareFiles data.csv "$Scratch/expected.txt" "$Work/data.csv"
Finish output-is-input-hardlink
