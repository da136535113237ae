#!/usr/bin/env bash
# The bash completion, driven as bash drives it: COMP_LINE and COMP_POINT
# for the line up to the cursor, COMP_WORDS and COMP_CWORD cut at the
# characters of COMP_WORDBREAKS, and the word to complete as the second
# argument. Checks the names it offers (inputs without ".csv", folders,
# "*" and names for the output), the options after them, and that a
# command line that is complete gets nothing more.
# Usage: completion.sh COMPLETION_SCRIPT
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/../e2e/lib.sh"
Script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

MakeScratch
cd "$Work" || exit 2
touch fruit.csv fruit.txt figs.csv notes.md 'my file.csv' 'log-10:30.csv' report.txt
mkdir data empty.csv.d
touch data/inner.csv data/.csv
# shellcheck disable=SC1090 # the script under test
. "$Script"
Registered=$(complete -p kolvanta 2>&1)
[ "$Registered" = "complete -o filenames -F _kolvanta kolvanta" ] ||
    Fail "complete -p kolvanta says: $Registered"

# Offers LINE EXPECTED: completes LINE with the cursor at its end and
# compares the offers, sorted and joined by "|", with EXPECTED.
Offers() {
    local Line=$1 Current Got
    # The word bash completes: what follows the last blank or word break
    # that no backslash protects.
    Current=${Line//\\ /$'\001'}
    Current=${Current##*[[:space:]\"\'><=;|&(:]}
    Current=${Current//$'\001'/\\ }
    COMP_LINE=$Line
    COMP_POINT=${#Line}
    read -r -a COMP_WORDS <<<"${Line//[:;]/ & }"
    [ -z "$Current" ] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kolvanta kolvanta "$Current" "${COMP_WORDS[COMP_CWORD - 1]}"
    Got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
    [ "$Got" = "$2" ] || Fail "\"$Line\" offers \"$Got\", expected \"$2\""
}

# The input: a name that reads an existing .csv file, or a folder.
Offers "kolvanta fru" "fruit"
Offers "kolvanta f" "figs|fruit"
Offers "kolvanta " "data|empty.csv.d|figs|fruit|log-10:30|my file"
Offers "kolvanta no" ""
Offers "kolvanta d" "data"
Offers "kolvanta data/" "data/inner"
Offers "kolvanta my\\ f" "my file"
# Bash completes only what follows the colon.
Offers "kolvanta log-10:3" "30"
Offers "kolvanta -" "-H"
Offers "kolvanta -H " ""
# The output: "*", the input's own name, .txt files without it, folders.
Offers "kolvanta data/inner " "*|data|empty.csv.d|fruit|inner|report"
Offers "kolvanta fruit r" "report"
# The options, each once, in either order and either case.
Offers "kolvanta fruit out " "-N|-S:,|-S::|-S:;|-S:\\t|-S:|"
Offers "kolvanta fruit out -" "-N|-S:,|-S::|-S:;|-S:\\t|-S:|"
Offers "kolvanta fruit out -S" "-S:,|-S::|-S:;|-S:\\t|-S:|"
Offers "kolvanta fruit out -S:" ",|:|;|\\t||"
Offers "kolvanta fruit out -s:" ",|:|;|\\t||"
Offers "kolvanta fruit out -n" "-N"
Offers "kolvanta fruit out -N " "-S:,|-S::|-S:;|-S:\\t|-S:|"
Offers "kolvanta fruit out -S:\\; " "-N"
Offers "kolvanta fruit out -s:, -" "-N"
# The tab, backslash and t, however the backslash is typed so far.
Offers "kolvanta fruit out -S:\\" "\\t"
Offers "kolvanta fruit out '-S:\\" "\\t"
Offers "kolvanta fruit out \"-S:\\" "\\t"
Offers "kolvanta fruit out -S:\\\\t " "-N"
Offers "kolvanta fruit out -N -S:, " ""
Finish install.completion
