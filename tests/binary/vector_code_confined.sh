#!/bin/sh
# The program runs on any x86-64: instructions beyond its target (AVX, AVX2,
# BMI) may stand only in the code compiled for a block step that has them:
# the steps' own functions and the instantiations of TCompiledFor and of
# the templates it runs for the AVX2 and AVX-512 steps, whose names carry
# TAvx2Step or TAvx512Step. Those of AVX-512
# (a zmm register, a mask register k0 to k7, a vector register above 15)
# may stand only in the AVX-512 ones. Anywhere else they would run on
# processors without them; an inline function compiled for a wider
# processor in one place and kept by the linker for all is the usual way
# for that to happen.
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
    Wide = Mnemonic ~ /^k/ || Code ~ /zmm|%k[0-7]|[xyz]mm(1[6-9]|2[0-9]|3[01])/
    if (!Wide && Mnemonic !~ /^v/ && Code !~ /[yz]mm/ &&
        Mnemonic !~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|lzcnt|popcnt|movbe)$/)
        next
    ForAvx512 = Function ~ /Avx512\(/ || Function ~ /TAvx512Step/
    if (ForAvx512 && Wide) { Wider++; next }
    if (ForAvx512 || (!Wide && (Function ~ /Avx2\(/ || Function ~ /TAvx2Step/))) { Confined++; next }
    if (!(Function in Seen)) { Seen[Function] = 1; print "outside: " Function " " Code }
    Outside++
}
END {
    printf "%d AVX, AVX2 or BMI instructions in the AVX2 and AVX-512 functions, %d AVX-512 ones in the AVX-512 functions, %d elsewhere\n", Confined, Wider, Outside
    exit Outside > 0 ? 1 : 0
}' "$Listing"
