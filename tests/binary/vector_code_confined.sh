#!/bin/sh
# The program runs on any x86-64: instructions beyond its target (AVX, AVX2,
# BMI) may stand only in the functions built for a processor that has them,
# whose names end in Avx2, and in the template instantiations for the AVX2
# block step, which only those call. Anywhere else they would run on every
# processor; an inline function compiled for AVX2 in one place and kept by
# the linker for all is the usual way for that to happen.
#
#   vector_code_confined.sh OBJDUMP PROGRAM
#
# Exit 77 (skipped) when there is no objdump or the program is not x86-64.
set -eu
Objdump=$1
Program=$2
if [ -z "$Objdump" ] || ! command -v "$Objdump" >/dev/null 2>&1; then
    echo "no objdump"
    exit 77
fi
Listing=$(mktemp)
trap 'rm -f "$Listing"' EXIT
"$Objdump" -d -C --no-show-raw-insn "$Program" >"$Listing"
if ! grep -q 'file format .*x86-64' "$Listing"; then
    echo "not an x86-64 program"
    exit 77
fi
# tzcnt is left out: the baseline's "rep bsf" reads back as tzcnt and works
# on every processor as bsf where its operand is not zero.
awk '
/^[0-9a-f]+ <.*>:$/ { Function = $0; next }
{
    Split = index($0, "\t")
    if (Split == 0) next
    Code = substr($0, Split + 1)
    Mnemonic = Code
    sub(/[ \t].*/, "", Mnemonic)
    if (Mnemonic !~ /^v/ && Code !~ /[yz]mm/ &&
        Mnemonic !~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|lzcnt|popcnt|movbe)$/)
        next
    if (Function ~ /Avx2\(/ || Function ~ /TAvx2Step/) { Confined++; next }
    if (!(Function in Seen)) { Seen[Function] = 1; print "outside: " Function " " Code }
    Outside++
}
END {
    printf "%d such instructions in the AVX2 functions, %d elsewhere\n", Confined, Outside
    exit Outside > 0 ? 1 : 0
}' "$Listing"
