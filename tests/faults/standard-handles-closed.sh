#!/bin/sh
# The program starts with some of its standard descriptors 0, 1 and 2
# closed. A file the run opens must not take the place of one of them, or
# the console text or a failure report would land in that file: the closed
# ones lead nowhere, and the run goes on as it would with them open.
#   plain  an ordinary conversion: status 0, the aligned table in out.txt,
#          the banner and the result line on standard output if it is open
#   mem    the input is a link to /proc/self/mem, whose first read fails:
#          status 217, the failure report on standard error if it is open,
#          and the output file, created before the read, stays empty
# Usage: standard-handles-closed.sh BINARY CHECKER
. "$(dirname "$0")/lib.sh"

printf 'Name;Qty\r\nApple;1250\r\n' >"$Work/data.csv"
printf 'Name    Qty  \r\nApple  1250  \r\n' >"$Scratch/expected.txt"
HaveMem=0
if [ -r /proc/self/mem ]; then
    ln -s /proc/self/mem "$Work/mem.csv"
    HaveMem=1
fi

# RunClosed CLOSED ARGUMENTS...: runs the program in Work with the
# descriptors named in CLOSED (such as "02") closed and the others leading
# to Scratch/stdout and Scratch/stderr.
RunClosed() {
    Closed=$1
    shift
    : >"$Scratch/stdout"
    : >"$Scratch/stderr"
    (
        cd "$Work" || exit 2
        case $Closed in
        0) exec "$Binary" "$@" <&- >"$Scratch/stdout" 2>"$Scratch/stderr" ;;
        1) exec "$Binary" "$@" </dev/null >&- 2>"$Scratch/stderr" ;;
        2) exec "$Binary" "$@" </dev/null >"$Scratch/stdout" 2>&- ;;
        01) exec "$Binary" "$@" <&- >&- 2>"$Scratch/stderr" ;;
        02) exec "$Binary" "$@" <&- >"$Scratch/stdout" 2>&- ;;
        012) exec "$Binary" "$@" <&- >&- 2>&- ;;
        esac
    )
    Status=$?
}

for Closed in 0 1 2 01 02 012; do
    printf 'closed: %s\n' "$Closed"
    rm -f "$Work/out.txt" "$Work/mem.txt"
    RunClosed "$Closed" data out
    CheckStatus 0 "$Status"
    case $Closed in
    *1*) ;;
    *) ExpectStdout "Successful conversion of 2 records to text lines." ;;
    esac
    CheckEmptyStderr "$Scratch/stderr"
    if [ -f "$Work/out.txt" ]; then
        CompareFiles "out.txt" "$Scratch/expected.txt" "$Work/out.txt"
    else
        Fail "out.txt was not written"
    fi

    [ "$HaveMem" = 1 ] || continue
    RunClosed "$Closed" mem mem
    CheckStatus 217 "$Status"
    case $Closed in
    *1*) ;;
    *) ExpectStdout ;;
    esac
    case $Closed in
    *2*) ;;
    *) CheckFailureReport "$Scratch/stderr" "EInOutError: Unknown Run-Time error : 161" ;;
    esac
    CheckEmptyFile "$Work/mem.txt"
done
[ "$HaveMem" = 1 ] || echo "no /proc/self/mem: only the plain conversion ran"
Finish standard-handles-closed
