#!/bin/sh
# Runs one end-to-end case folder (see README.md for the files it holds) and
# compares what the program did with what the case expects, byte for byte.
#
# Usage: run_case.sh LAUNCHER BINARY CASE_DIR [SOURCE_DIR]
#   LAUNCHER    a ;-separated command put in front of BINARY, possibly empty
#               (an emulator when the program is built for another system)
#   BINARY      the kolvanta executable
#   CASE_DIR    the case folder
#   SOURCE_DIR  the repository root, needed only for cases asking for its
#               help.txt
# Set KOLVANTA_E2E_KEEP=1 to keep the scratch folder for a look afterwards.
set -u

Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"

if [ $# -lt 3 ]; then
    echo "usage: run_case.sh LAUNCHER BINARY CASE_DIR [SOURCE_DIR]" >&2
    exit 2
fi
Launcher=$1
Binary=$2
CaseDir=$(cd "$3" && pwd)
SourceDir=${4:-}
CaseName=$(basename "$CaseDir")

if [ ! -f "$CaseDir/expected-stdout" ]; then
    echo "case $CaseName has no expected-stdout" >&2
    exit 2
fi

MakeScratch

# Everything in the case folder except the files that describe the case is
# the program's material; symbolic links are copied as links.
for Entry in "$CaseDir"/*; do
    [ -e "$Entry" ] || [ -L "$Entry" ] || continue
    case $(basename "$Entry") in
    args | expected-stdout | expected.txt | expected-failure | \
        expected-no-output | outfile | status | help-from-repo) ;;
    *) cp -RP "$Entry" "$Work/" ;;
    esac
done
if [ -f "$CaseDir/help-from-repo" ]; then
    if [ -z "$SourceDir" ] || [ ! -f "$SourceDir/help.txt" ]; then
        echo "case $CaseName needs the repository's help.txt, none found" >&2
        exit 2
    fi
    cp "$SourceDir/help.txt" "$Work/help.txt"
fi

# The command: the launcher's words, the binary, then one argument for each
# line of args, taken exactly (blanks, tabs and backslashes included).
set -f
OldIfs=$IFS
IFS=';'
# shellcheck disable=SC2086 # the launcher is split on purpose
set -- $Launcher
IFS=$OldIfs
set +f
set -- "$@" "$Binary"
if [ -f "$CaseDir/args" ]; then
    while IFS= read -r Argument || [ -n "$Argument" ]; do
        set -- "$@" "$Argument"
    done <"$CaseDir/args"
fi

RunProgram "$Work" "$Scratch" "$@"

ExpectedStatus=0
if [ -f "$CaseDir/status" ]; then
    read -r ExpectedStatus <"$CaseDir/status"
fi
CheckStatus "$ExpectedStatus" "$Status"

CompareFiles "standard output" "$CaseDir/expected-stdout" "$Scratch/stdout"

if [ -f "$CaseDir/expected-failure" ]; then
    read -r Message <"$CaseDir/expected-failure"
    CheckFailureReport "$Scratch/stderr" "$Message"
else
    CheckEmptyStderr "$Scratch/stderr"
fi

OutFile=out.txt
if [ -f "$CaseDir/outfile" ]; then
    read -r OutFile <"$CaseDir/outfile"
fi
if [ -f "$CaseDir/expected.txt" ]; then
    if [ -f "$Work/$OutFile" ]; then
        CompareFiles "$OutFile" "$CaseDir/expected.txt" "$Work/$OutFile"
    else
        Fail "$OutFile was not written"
    fi
fi
if [ -f "$CaseDir/expected-no-output" ]; then
    CheckNoFile "$Work/$OutFile"
fi

Finish "$CaseName"
