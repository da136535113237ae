#!/bin/sh
# A sweep of address-space limits over a one-record conversion. From the
# lowest limit at which the loader starts the program (below it the loader
# itself gives up with status 127) up in steps of 8 KiB to the first limit
# at which the conversion succeeds, every run must end either with status 0
# or with status 217 and the "Out of memory" report: memory may run out
# anywhere, during start-up and argument processing included, and the run
# must never abort or die of a signal.
# The sanitizers reserve address space in bulk, so a sanitized build
# (KOLVANTA_SANITIZED=1 in the environment) skips.
# Usage: memory-limit-sweep.sh BINARY CHECKER
set -u
Here=$(cd "$(dirname "$0")" && pwd)
. "$Here/lib.sh"
Binary=$1

[ "${KOLVANTA_SANITIZED:-0}" = 0 ] || Skip "a sanitized build reserves address space in bulk"
command -v prlimit >/dev/null 2>&1 || Skip "no prlimit"
Step=8
LoaderFails=127
# The conversion must succeed well below this; a program that never does
# within it has a fault of its own.
Ceiling=$((256 * 1024))

MakeScratch
printf 'a;1\n' >"$Work/a.csv"

# RunUnder KIB: one conversion under a limit of KIB KiB; Status holds its
# exit status.
RunUnder() {
    RunProgram "$Work" "$Scratch" prlimit --as=$(($1 * 1024)) "$Binary" a '*'
}

RunUnder "$Ceiling"
if [ "$Status" != 0 ]; then
    Fail "even $Ceiling KiB of address space end with status $Status"
    Finish memory-limit-sweep
fi

# The loader's threshold, to the step: the loader needs the same at every
# start, so it fails below one limit and succeeds from there on.
Low=0
High=$Ceiling
while [ $((High - Low)) -gt "$Step" ]; do
    Middle=$(((Low + High) / 2 / Step * Step))
    RunUnder "$Middle"
    if [ "$Status" = "$LoaderFails" ]; then
        Low=$Middle
    else
        High=$Middle
    fi
done

Limit=$High
Runs=0
Reported=0
while [ "$Limit" -le "$Ceiling" ]; do
    rm -f "$Work/a.txt"
    RunUnder "$Limit"
    Runs=$((Runs + 1))
    [ "$Status" = 0 ] && break
    if [ "$Status" != 217 ]; then
        Fail "under $Limit KiB the status is $Status, not 0 or 217"
        sed 's/^/  /' "$Scratch/stderr" | head -n 5
    elif [ "$Reported" = 0 ]; then
        # The first report is checked whole; the many after it by their
        # message line, read by the shell itself to keep the sweep quick.
        CheckFailureReport "$Scratch/stderr" "EOutOfMemory: Out of memory"
        Reported=1
    else
        Message=
        { read -r _ && read -r Message; } <"$Scratch/stderr"
        [ "$Message" = "$(printf 'EOutOfMemory: Out of memory\r')" ] ||
            Fail "under $Limit KiB standard error says \"$Message\""
    fi
    Limit=$((Limit + Step))
done
printf 'loader first starts at %s KiB; %s runs up to the first success at %s KiB\n' \
    "$High" "$Runs" "$Limit"
if [ "$Status" = 0 ]; then
    printf 'a  1  \r\n' >"$Scratch/expected.txt"
    CompareFiles "a.txt" "$Scratch/expected.txt" "$Work/a.txt"
fi
Finish memory-limit-sweep
