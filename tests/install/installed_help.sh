#!/bin/sh
# Installs the build into a scratch prefix and asks the installed program
# for help from elsewhere:
#   - from an empty folder it shows the help text installed with it;
#   - a help.txt in the current directory wins over the installed one;
#   - with neither, the run ends with the failure report "File not found"
#     and status 217, as it always has.
# The document folder DOC (when given) is removed before the program runs,
# as minimal systems leave it out, so the help text must not depend on it;
# the bash completion COMPLETION (when given) must be installed as
# SOURCE_COMPLETION is.
# Usage: installed_help.sh CMAKE BUILD_DIR LAUNCHER PROGRAM HELP SOURCE_HELP
#          [DOC [COMPLETION SOURCE_COMPLETION]]
#   PROGRAM, HELP, DOC and COMPLETION are relative to the prefix; LAUNCHER is
#   a ;-separated command put in front of the program, possibly empty.
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/../e2e/lib.sh"
CMake=$1
BuildDir=$2
Launcher=$3
Program=$4
Help=$5
SourceHelp=$6
DocDir=${7:-}
Completion=${8:-}
SourceCompletion=${9:-}

MakeScratch
Prefix=$Scratch/prefix
if ! "$CMake" --install "$BuildDir" --prefix "$Prefix" >"$Scratch/install.log" 2>&1; then
    cat "$Scratch/install.log"
    Fail "cmake --install failed"
    Finish install.help-from-anywhere
fi
[ -f "$Prefix/$Program" ] || Fail "no program at $Program in the prefix"
if [ -f "$Prefix/$Help" ]; then
    CompareFiles "installed $Help" "$SourceHelp" "$Prefix/$Help"
else
    Fail "no help text at $Help in the prefix"
fi
if [ -n "$Completion" ]; then
    if [ -f "$Prefix/$Completion" ]; then
        CompareFiles "installed $Completion" "$SourceCompletion" "$Prefix/$Completion"
    else
        Fail "no bash completion at $Completion in the prefix"
    fi
fi
if [ -n "$DocDir" ]; then
    [ -d "$Prefix/$DocDir" ] || Fail "no document folder $DocDir in the prefix"
    rm -rf "${Prefix:?}/$DocDir"
fi

# The installed copy is replaced by a known ASCII text, so that what an
# emulated console does to other characters plays no part; the copy above
# already shows that the real one was installed.
printf 'installed help\nsecond line\n' >"$Prefix/$Help"

# RunInstalled: runs the installed program with -H inside $Work, through
# the launcher.
RunInstalled() {
    set -f
    OldIfs=$IFS
    IFS=';'
    # shellcheck disable=SC2086 # the launcher is split on purpose
    set -- $Launcher
    IFS=$OldIfs
    set +f
    RunProgram "$Work" "$Scratch" "$@" "$Prefix/$Program" -H
}

# ExpectHelp LINE...: the banner, the lines, one empty line, nothing else.
ExpectHelp() {
    {
        WriteBanner
        for Line in "$@"; do
            printf '%s\r\n' "$Line"
        done
        printf '\r\n'
    } >"$Scratch/expected-stdout"
    CheckStatus 0 "$Status"
    CompareFiles "standard output" "$Scratch/expected-stdout" "$Scratch/stdout"
    CheckEmptyStderr "$Scratch/stderr"
}

RunInstalled
ExpectHelp "installed help" "second line"

printf 'the current folder\r\n' >"$Work/help.txt"
RunInstalled
ExpectHelp "the current folder"

rm "$Work/help.txt"
# A help text beside the program (a build folder, a program copied
# elsewhere) is found when the data folder has none.
Beside=$(dirname "$Prefix/$Program")/help.txt
if [ "$Beside" != "$Prefix/$Help" ]; then
    printf 'beside the program\n' >"$Beside"
    rm "$Prefix/$Help"
    RunInstalled
    ExpectHelp "beside the program"
    printf 'the data folder\n' >"$Prefix/$Help"
    RunInstalled
    ExpectHelp "the data folder"
    rm "$Beside"
fi

rm "$Prefix/$Help"
RunInstalled
CheckStatus 217 "$Status"
WriteBanner >"$Scratch/expected-stdout"
CompareFiles "standard output" "$Scratch/expected-stdout" "$Scratch/stdout"
CheckFailureReport "$Scratch/stderr" "EInOutError: File not found"

Finish install.help-from-anywhere
