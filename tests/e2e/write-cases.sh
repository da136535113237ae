#!/bin/bash
# Writes the case folders under cases/. It was run once to produce the
# committed bytes, which are what the tests use; it stays as the readable
# record of how every byte came about. Every expected output below was worked
# out by hand from the program's rules, never taken from a run of the program.
#
# Conventions: printf format strings carry the exact bytes (octal escapes
# \357\273\277 for the byte-order mark, \032 for Ctrl-Z, \000 for NUL; "%%"
# for a percent sign). Expected table lines are written out literally, with
# the blank counts worked out in the comment above each case.
set -eu

Cases=$(cd "$(dirname "$0")" && pwd)/cases
Banner='\r\nkolvanta, version 1.0, September 2025.\r\n\r\n'

# NewCase NAME: a fresh, empty case folder, made the current directory.
NewCase() {
    rm -rf "${Cases:?}/$1"
    mkdir -p "$Cases/$1"
    cd "$Cases/$1"
}
# Args ARG...: the command-line arguments, one a line.
Args() {
    : >args
    for Argument in "$@"; do
        printf '%s\n' "$Argument" >>args
    done
}
# W FILE FORMAT: FILE gets the bytes of the printf FORMAT.
W() {
    # shellcheck disable=SC2059 # the format is the content
    printf "$2" >"$1"
}
# Stdout FORMAT: the banner, then FORMAT.
Stdout() {
    # shellcheck disable=SC2059
    printf "$Banner$1" >expected-stdout
}
Success() { Stdout "Successful conversion of $1 records to text lines.\r\n"; }
# Rep CHAR COUNT: COUNT copies of CHAR.
Rep() { printf "%$2s" '' | tr ' ' "$1"; }
Blanks() { printf "%$1s" ''; }
Failure() {
    printf '%s\n' "$1" >expected-failure
    printf '217\n' >status
}

# --- Conversions -----------------------------------------------------------

# The three-line example: Name/Apple/Kiwi width 5 "S"; Qty/1250/7 width 4
# "N" (the header "Qty" is right-aligned with the numbers); City/Bern/Zürich
# width 7 "S" ("Zürich" takes 7 bytes). Every line is 5+4+7+3*2 = 22 bytes.
NewCase convert-worked-example
Args data out
W data.csv 'Name;Qty;City\r\nApple;1250;Bern\r\nKiwi;7;Zürich\r\n'
W expected.txt 'Name    Qty  City     \r\nApple  1250  Bern     \r\nKiwi      7  Zürich  \r\n'
Success 3

# A byte-order mark in front of the first line is trimmed with the blanks:
# "Name" stays 4 bytes wide (7 if the mark were kept).
NewCase convert-byte-order-mark
Args data out
W data.csv '\357\273\277Name;Qty\r\nPear;12\r\n'
W expected.txt 'Name  Qty  \r\nPear   12  \r\n'
Success 2

# Widths count bytes: "Zürich" 7, "Bern" 4, "日本" 6 -> width 7 "S";
# 1/22/3 width 2 "N". Lines are 7+2+4 = 13 bytes, fewer characters on screen.
NewCase convert-utf8-widths
Args data out
W data.csv 'Zürich;1\nBern;22\n日本;3\n'
W expected.txt 'Zürich   1  \r\nBern     22  \r\n日本    3  \r\n'
Success 3

# Blanks beyond ASCII. Line 1: a no-break space (C2 A0) in front is trimmed,
# the horizontal ellipsis (E2 80 A6) after "Wait" is trimmed from the value,
# " 1" loses its blank. Line 2: the narrow no-break space (E2 80 AF) is not
# blank, so the value keeps it (4 bytes). Line 3 holds only ellipses and is
# empty, neither counted nor stored. Widths 4 "S" and 2 "N".
NewCase convert-unicode-blanks
Args data out
W data.csv '\302\240Wait\342\200\246; 1\r\n\342\200\257x;22\r\n\342\200\246\342\200\246\r\n'
W expected.txt 'Wait   1  \r\n\342\200\257x  22  \r\n'
Success 2

# -N leaves out the header: Apple/Kiwi width 5 "S", 1250/7 width 4 "N".
# The count includes the skipped line.
NewCase convert-skip-header
Args data out -N
W data.csv 'Name;Qty\r\nApple;1250\r\nKiwi;7\r\n'
W expected.txt 'Apple  1250  \r\nKiwi      7  \r\n'
Success 3

# Empty and blank lines before the header do not use up the skip: "Name;Age"
# is left out, "Ann;31" stored; two non-empty lines counted.
NewCase convert-skip-header-after-blank-lines
Args data out -N
W data.csv '\r\n   \r\nName;Age\r\nAnn;31\r\n'
W expected.txt 'Ann  31  \r\n'
Success 2

# -N with one non-empty line among blank ones: nothing stored, the output is
# created empty, yet the success line reports 1.
NewCase convert-skip-only-line
Args data out -N
W data.csv '\n\n  x  \n\n'
W expected.txt ''
Success 1

# Only lines that are empty after trimming: no record, an empty output file
# and no result line.
NewCase convert-only-blank-lines
Args data out
W data.csv ' \r\n\t\r\n\r\n\302\240\r\n'
W expected.txt ''
Stdout ''

# An empty input file behaves the same.
NewCase convert-empty-input
Args data out
W data.csv ''
W expected.txt ''
Stdout ''

# Records of 3, 1 and 2 values: the widest record sets 3 columns and the
# shorter ones are padded with empty cells. Column 1: 1/ab/7, width 2, "N"
# (1 is an integer; "ab" is right-aligned too); column 2: 2/-/8 width 1 "N";
# column 3: 3/-/- width 1 "N". Each line is 2+1+1+3*2 = 10 bytes.
NewCase convert-short-records
Args data out
W data.csv '1;2;3\nab\n7;8\n'
W expected.txt ' 1  2  3  \r\nab        \r\n 7  8     \r\n'
Success 3

# Tab separator (the option carries a real TAB byte). Trimming the line from
# the start stops at a tab, so a leading tab keeps its empty first value
# ("  \tMolde" loses only its spaces); a line of blanks and tabs is empty;
# trailing tabs are trimmed from the end ("Tromsø\t\t" is one value).
# Records: (-, Bergen, 7), (-, Molde, 12), (Oslo, -, 300), (Tromsø).
# Widths: 7 "S" (Tromsø is 7 bytes), 6 "S", 3 "N"; lines 7+6+3+6 = 22 bytes.
NewCase convert-tab-separator
Args data out "$(printf -- '-S:\t')"
W data.csv '\tBergen\t7\r\n  \tMolde\t12\r\n \t \r\nOslo\t\t300\r\nTromsø\t\t\r\n'
{
    printf '%s' "$(Blanks 9)Bergen$(Blanks 4)7  "
    printf '\r\n'
    printf '%s' "$(Blanks 9)Molde$(Blanks 4)12  "
    printf '\r\n'
    printf '%s' "Oslo$(Blanks 13)300  "
    printf '\r\n'
    printf '%s' "Tromsø$(Blanks 15)"
    printf '\r\n'
} >expected.txt
Success 4

# Blank separator: "-S: " with the space in the argument. No leading blank
# here (a leading blank would be a separator); the middle line is only
# blanks, so empty. Records (x, y), (long, -, z): widths 4, 1, 1, all "S".
NewCase convert-space-separator
Args data out '-S: '
W data.csv 'x y\r\n   \r\nlong  z\r\n'
W expected.txt 'x     y     \r\nlong     z  \r\n'
Success 2

# A trailing separator adds no value: "1;2;" on the last line, without a line
# end, gives (1, 2) and the column count stays 3. ";;" gives two empty
# values. Columns: x/-/1 "N" w1, y/-/2 "N" w1, z/-/- "S" w1.
NewCase convert-trailing-separator
Args data out
W data.csv 'x;y;z\n;;\n1;2;'
W expected.txt "x  y  z  \r\n$(Blanks 9)\r\n1  2     \r\n"
Success 3

# Long values. Column 1: 300 digits (too long to be an integer) and "ab":
# width 300 "S". Column 2: x/y w1 "S". Column 3: "abc" and 254 zeros then
# "7" (255 bytes, still an integer): width 255 "N", "abc" right-aligned.
# Column 4: 256 zeros (too long) and "-": width 256 "S".
NewCase convert-long-values
Args data out
Digits=$(for I in $(seq 30); do printf 1234567890; done)
{
    printf '%s;x;abc;%s\r\n' "$Digits" "$(Rep 0 256)"
    printf 'ab;y;%s7;-\r\n' "$(Rep 0 254)"
} >data.csv
{
    printf '%s  x  %sabc  %s  \r\n' "$Digits" "$(Blanks 252)" "$(Rep 0 256)"
    printf 'ab%s  y  %s7  -%s  \r\n' "$(Blanks 298)" "$(Rep 0 254)" "$(Blanks 255)"
} >expected.txt
Success 2

# The integer test decides the alignment: "XF" is hexadecimal 15, so
# Code/XF/ab is "N"; 1.5 and 2.25 are not integers, Rate is "S"; "&17" is
# octal, so Flag/&17/%102 is "N" ("%102" has a 2, no binary digit). All w4.
NewCase convert-integer-forms
Args data out
W data.csv 'Code;Rate;Flag\nXF;1.5;&17\nab;2.25;%%102\n'
W expected.txt 'Code  Rate  Flag  \r\n  XF  1.5    &17  \r\n  ab  2.25  %%102  \r\n'
Success 3

# A header wider than the numbers under it is right-aligned with them.
NewCase convert-header-over-numbers
Args data out
W data.csv 'Amount\n5\n-12\n'
W expected.txt 'Amount  \r\n     5  \r\n   -12  \r\n'
Success 3

# CR alone ends a line. x/y/z w1 "S", 1/22/3 w2 "N".
NewCase convert-cr-line-ends
Args data out
W data.csv 'x;1\ry;22\rz;3\r'
W expected.txt 'x   1  \r\ny  22  \r\nz   3  \r\n'
Success 3

# CR LF, LF, LF CR (two line ends around an empty line), CR CR (the same)
# and a last line without a line end: four records. Widths 3 "S", 1 "N".
NewCase convert-mixed-line-ends
Args data out
W data.csv 'a;1\r\nbb;2\n\rccc;3\r\rd;4'
W expected.txt 'a    1  \r\nbb   2  \r\nccc  3  \r\nd    4  \r\n'
Success 4

# Ctrl-Z ends the line it is in and the input: "c;3" and "d;4" are never read.
NewCase convert-ctrl-z
Args data out
W data.csv 'a;1\r\nb;2\032c;3\r\nd;4\r\n'
W expected.txt 'a  1  \r\nb  2  \r\n'
Success 2

# NUL is line content. "12", NUL, "ab" is an integer (only the bytes before
# the NUL are judged), so column 1 is "N", width 5. A NUL at the ends of a
# line or a value is trimmed like any control character: "\0y\0" gives "y".
NewCase convert-nul-bytes
Args data out
W data.csv '12\000ab;x\r\nc;\000y\000\r\n'
W expected.txt '12\000ab  x  \r\n    c  y  \r\n'
Success 2

# Every value quoted: the framing pair goes, a doubled quote inside becomes
# one, blanks inside stay. Values: Name/Apple/say "hi"/(empty) w8 "S";
# Qty/1250/"  7"/(one quote) w4 "N" (1250 and "  7" are integers).
NewCase convert-quoted-values
Args data out
W data.csv '"Name";"Qty"\r\n"Apple";"1250"\r\n"say ""hi""";"  7"\r\n"";""""\r\n'
{
    printf 'Name%sQty  \r\n' "$(Blanks 7)"
    printf 'Apple%s1250  \r\n' "$(Blanks 5)"
    printf 'say "hi"%s7  \r\n' "$(Blanks 5)"
    printf '%s"  \r\n' "$(Blanks 13)"
} >expected.txt
Success 4

# Cutting never looks at quotes: '"x;y"' is cut into '"x' and 'y"', which
# keep their quotes (neither is framed by a pair). Records ("x, y", 1) and
# (a, 22): columns "x/a w2 "S", y"/22 w2 "N", 1/- w1 "N".
NewCase convert-separator-inside-quotes
Args data out
W data.csv '"x;y";1\r\n"a";22\r\n'
W expected.txt '"x  y"  1  \r\na   22     \r\n'
Success 2

# Options are taken in any case: -s:, selects the comma; ";" is then text.
NewCase convert-lowercase-option
Args data out '-s:,'
W data.csv 'a,1;2\r\nbb,3\r\n'
W expected.txt 'a   1;2  \r\nbb    3  \r\n'
Success 2

# -S:x sets the capital X: only "X" separates, "x" is text.
NewCase convert-letter-separator
Args data out '-S:x'
W data.csv 'aXbxc\r\nqXr\r\n'
W expected.txt 'a  bxc  \r\nq  r    \r\n'
Success 2

# Both options, -N first and in lower case.
NewCase convert-both-options
Args data out -n '-S:#'
W data.csv 'h1#h2\r\n1#x\r\n'
W expected.txt '1  x  \r\n'
Success 2

# Enough records that input and output each span several 64 KiB blocks:
# 6000 lines "k00001;1" ... "k06000;6000" (about 75 KB). Column 1 width 6
# "S", column 2 width 4 "N": 16-byte lines, 96000 bytes in all.
NewCase convert-many-records
Args data out
for I in $(seq 6000); do printf 'k%05d;%d\n' "$I" "$I"; done >data.csv
for I in $(seq 6000); do printf 'k%05d  %4d  \r\n' "$I" "$I"; done >expected.txt
Success 6000

# --- File names --------------------------------------------------------------

# "*" takes the input's name, beside the input: sub/data.csv -> sub/data.txt.
NewCase names-star-beside-input
Args sub/data '*'
mkdir sub
W sub/data.csv 'k;1\r\n'
W outfile 'sub/data.txt\n'
W expected.txt 'k  1  \r\n'
Success 1

# An output name without a path lands beside the input: sub/out.txt.
NewCase names-output-beside-input
Args sub/data out
mkdir sub
W sub/data.csv 'k;22\r\n'
W outfile 'sub/out.txt\n'
W expected.txt 'k  22  \r\n'
Success 1

# An output name with a path of its own is used as it is: other/out.txt.
NewCase names-output-own-path
Args sub/data other/out
mkdir sub other
W sub/data.csv 'kk;1\r\n'
W other/.keep ''
W outfile 'other/out.txt\n'
W expected.txt 'kk  1  \r\n'
Success 1

# The extensions are always appended: data.csv -> data.csv.csv.
NewCase names-extensions-always-added
Args data.csv out.txt
W data.csv.csv 'a;b\r\n'
W outfile 'out.txt.txt\n'
W expected.txt 'a  b  \r\n'
Success 1

# Blanks in names are part of them.
NewCase names-with-spaces
Args 'my data' 'my table'
W 'my data.csv' 'a b;c\r\n'
W outfile 'my table.txt\n'
W expected.txt 'a b  c  \r\n'
Success 1

# --- Errors the user can make ------------------------------------------------

# No arguments: the banner, then the message for code 1.
NewCase error-no-arguments
Args
Stdout 'Invalid number of parameters!\r\n'

NewCase error-one-argument
Args data
W data.csv 'a;b\r\n'
W outfile 'data.txt\n'
W expected-no-output ''
Stdout 'Invalid number of parameters!\r\n'

NewCase error-five-arguments
Args data out -N '-S:,' x
W data.csv 'a;b\r\n'
W expected-no-output ''
Stdout 'Invalid number of parameters!\r\n'

NewCase error-bad-option
Args data out -X
W data.csv 'a;b\r\n'
W expected-no-output ''
Stdout 'Invalid parameter(s)!\r\n'

NewCase error-separator-missing
Args data out '-S:'
W data.csv 'a;b\r\n'
W expected-no-output ''
Stdout 'Invalid parameter(s)!\r\n'

NewCase error-separator-too-long
Args data out '-S:;;'
W data.csv 'a;b\r\n'
W expected-no-output ''
Stdout 'Invalid parameter(s)!\r\n'

NewCase error-duplicate-skip
Args data out -N -n
W data.csv 'a;b\r\n'
W expected-no-output ''
Stdout 'Invalid parameter(s)!\r\n'

NewCase error-duplicate-separator
Args data out '-S:;' '-S:,'
W data.csv 'a;b\r\n'
W expected-no-output ''
Stdout 'Invalid parameter(s)!\r\n'

# A bad option is reported even though the input is missing too.
NewCase error-bad-option-missing-input
Args missing out '-N:'
W expected-no-output ''
Stdout 'Invalid parameter(s)!\r\n'

# A missing input leaves an existing output file as it was.
NewCase error-missing-input
Args missing out
W out.txt 'keep me\n'
W expected.txt 'keep me\n'
Stdout 'Input file not found!\r\n'

# A directory is not an input file.
NewCase error-input-is-directory
Args data out
mkdir data.csv
W data.csv/.keep ''
W out.txt 'keep me\n'
W expected.txt 'keep me\n'
Stdout 'Input file not found!\r\n'

NewCase error-missing-output-directory
Args data nodir/out
W data.csv 'a;b\r\n'
W outfile 'nodir/out.txt\n'
W expected-no-output ''
Stdout 'Cannot open output file!\r\n'

# The output name leads to the input itself: refused, the input untouched.
NewCase error-output-is-input-symlink
Args data out
W data.csv 'a;b\r\nc;d\r\n'
ln -s data.csv out.txt
W outfile 'data.csv\n'
W expected.txt 'a;b\r\nc;d\r\n'
Stdout 'Cannot open output file!\r\n'

# "-H" among other arguments is an input name, not a help request.
NewCase error-help-among-arguments
Args -H out
W help.txt 'help text\n'
W expected-no-output ''
Stdout 'Input file not found!\r\n'

# --- Help --------------------------------------------------------------------

# Lines are copied as they are (leading blanks kept), each ended by CR LF,
# then one empty line.
NewCase help-basic
Args -H
W help.txt 'kolvanta input output [-S:c] [-N]\n\n  -N  leave out the first line\n'
Stdout 'kolvanta input output [-S:c] [-N]\r\n\r\n  -N  leave out the first line\r\n\r\n'

NewCase help-lowercase
Args -h
W help.txt 'usage\n'
Stdout 'usage\r\n\r\n'

NewCase help-missing
Args -H
Stdout ''
Failure 'EInOutError: File not found'

NewCase help-empty
Args -H
W help.txt ''
Stdout '\r\n'

NewCase help-no-final-line-end
Args -H
W help.txt 'first\nlast'
Stdout 'first\r\nlast\r\n\r\n'

# CR, CR LF, LF CR (an empty line between), trailing blanks kept, and a
# Ctrl-Z that ends the file.
NewCase help-line-ends
Args -H
W help.txt 'one\rtwo  \r\nthree\n\rfour\n\032ignored\n'
Stdout 'one\r\ntwo  \r\nthree\r\n\r\nfour\r\n\r\n'

# The help text that comes with the program, shown in full. The runner works
# out the expected output from the file itself (see README.md).
NewCase help-repository-file
Args -H
W help-from-repo ''

# Line ends that straddle block boundaries: a CR as byte 256 with its LF as
# byte 257, and a CR as byte 65536 with its LF as byte 65537. Each pair is
# one line end, so no empty line appears in between.
NewCase help-long-lines
Args -H
{
    Rep a 255
    printf '\r\n'
    Rep b $((65536 - 257 - 1))
    printf '\r\nend\r\n'
} >help.txt
{
    printf "$Banner"
    Rep a 255
    printf '\r\n'
    Rep b $((65536 - 257 - 1))
    printf '\r\nend\r\n\r\n'
} >expected-stdout
