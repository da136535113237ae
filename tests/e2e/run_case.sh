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

if [ ! -f "$CaseDir/expected-stdout" ] && [ ! -f "$CaseDir/help-from-repo" ]; then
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
        expected-no-output | outfile | status | help-from-repo | no-banner | \
        why) ;;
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
# Standard output as expected: the banner, which every run starts with, then
# the case's expected-stdout; a case marked no-banner gives all of it.
ExpectedStdout=$Scratch/expected-stdout
if [ -f "$CaseDir/expected-stdout" ]; then
    if [ -f "$CaseDir/no-banner" ]; then
        cp "$CaseDir/expected-stdout" "$ExpectedStdout"
    else
        {
            WriteBanner
            cat "$CaseDir/expected-stdout"
        } >"$ExpectedStdout"
    fi
else
    # A help request shows the repository's help.txt: the banner, each line
    # ended by CR LF, then one empty line. Worked out here so the case follows
    # the file as it is edited. Control bytes other than tab and LF (CR,
    # Ctrl-Z) change the lines, so they ask for an expected-stdout instead.
    if [ "$(LC_ALL=C tr -d '\t\n -~\200-\377' <"$Work/help.txt" | wc -c)" -ne 0 ]; then
        echo "the repository's help.txt holds control bytes other than tab" \
            "and LF: give case $CaseName an expected-stdout" >&2
        exit 2
    fi
    # Natively the console takes UTF-8 as it is. Through a launcher (an
    # emulated Windows console) text beyond ASCII may be converted to the
    # console's code page, which this expectation cannot know.
    if [ -n "$Launcher" ] &&
        [ "$(LC_ALL=C tr -d '\t\n -~' <"$Work/help.txt" | wc -c)" -ne 0 ]; then
        echo "SKIP: the repository's help.txt is not plain ASCII"
        exit 77
    fi
    {
        WriteBanner
        awk '{ printf "%s\r\n", $0 }' "$Work/help.txt"
        printf '\r\n'
    } >"$ExpectedStdout"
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

CompareFiles "standard output" "$ExpectedStdout" "$Scratch/stdout"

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
