#!/bin/sh
# A file of about 2 MB spans several chunks of the conversion: ragged
# records, blanks and quotes around values, blank lines and all three line
# ends. On one thread and on four it gives the same table, the one its
# values give, worked out here apart from the program.
# Usage: input-spans-chunks.sh BINARY CHECKER (the checker is not needed)
. "$(dirname "$0")/lib.sh"

Records=60000
# Record I holds a name (text), a number and, unless I is a multiple of
# four, a word; a third of the names are quoted, some values framed by
# blanks, and every 50th record follows a line of blanks. The expected
# table: every column as wide as its longest value, the numbers to the
# right, each cell followed by two blanks, CR LF after each line.
awk -v Records=$Records -v Data="$Work/data.csv" -v Expected="$Scratch/expected.txt" 'BEGIN {
    split("\n|\r\n|\r", Ends, "|")
    for (I = 1; I <= Records; I++) {
        Name[I] = "name" I
        Number[I] = (I * 7919) % 1000003
        Word[I] = I % 4 == 0 ? "" : substr("abcdefghijklmnopqrstuvwyz", 1, I % 23 + 1)
        if (length(Name[I]) > W1) W1 = length(Name[I])
        if (length(Number[I]) > W2) W2 = length(Number[I])
        if (length(Word[I]) > W3) W3 = length(Word[I])
        if (I % 50 == 0) printf "  \t \n" >Data
        Line = (I % 3 == 0 ? "\"" Name[I] "\"" : Name[I]) ";" (I % 5 == 1 ? "  " : "") Number[I]
        if (Word[I] != "") Line = Line ";\t" Word[I] " "
        printf "%s%s", Line, Ends[I % 3 + 1] >Data
    }
    Format = "%-" W1 "s  %" W2 "s  %-" W3 "s  \r\n"
    for (I = 1; I <= Records; I++) printf Format, Name[I], Number[I], Word[I] >Expected
}'
Size=$(wc -c <"$Work/data.csv")
[ "$Size" -gt 1500000 ] || Fail "the input has only $Size bytes"

for Threads in 1 4; do
    RunProgram "$Work" "$Scratch" env KOLVANTA_THREADS=$Threads "$Binary" data out
    CheckStatus 0 "$Status"
    CheckEmptyStderr "$Scratch/stderr"
    ExpectStdout "Successful conversion of $Records records to text lines."
    CompareFiles "out.txt on $Threads threads" "$Scratch/expected.txt" "$Work/out.txt"
    rm -f "$Work/out.txt"
done
Finish input-spans-chunks
