#!/usr/bin/env bash
# The conversion's other ways in, timed and measured beside the plain one:
# a separator byte that can be a byte of a blank of two or three bytes
# (A6, the last byte of the horizontal ellipsis) against the semicolon on
# the same file, hostile lines without a line end for such a separator, and
# a 1 GB input through a named pipe against the same file read directly.
# Appends its section to RESULTS; bench/run.sh adds it to the report.
#
#   bench/separators.sh BIN SCRATCH RESULTS [--quick] [--runs N]
#
#   BIN      the kolvanta binary
#   SCRATCH  the benchmark's scratch folder, holding ten100.csv (made here
#            when missing)
#   RESULTS  the file the section is appended to
#   --quick  leave out the inputs of 1 GB
set -euo pipefail

BenchDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
Bin=$1 Scratch=$2 Results=$3
shift 3
Quick=0
Runs=5
while [ $# -gt 0 ]; do
    case $1 in
    --quick) Quick=1 ;;
    --runs) Runs=$2; shift ;;
    *) echo "separators.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
Work=$Scratch/separators
mkdir -p "$Work"
Cpus=$(nproc)
A6=$(printf '\246')
A0=$(printf '\240')

if [ ! -f "$Scratch/ten100.csv" ]; then
    python3 "$BenchDir/generate.py" "$Scratch/ten100.csv" --shape ten --size 100M --seed 1
fi
# The same file with every semicolon made byte A6, which the file holds
# nowhere else, so that both conversions cut the same values.
if grep -q "$A6" "$Scratch/ten100.csv"; then
    echo "separators.sh: ten100.csv already holds byte A6" >&2
    exit 1
fi
tr ';' '\246' <"$Scratch/ten100.csv" >"$Work/ten100a6.csv"

# Scripts that hyperfine runs without a shell, since it takes no byte A6 in
# its arguments; each converts in the scratch folder.
# THREADS "all" leaves the choice to the program.
Script() {
    local Name=$1 Threads=$2 Input=$3 Separator=$4 Setting=
    [ "$Threads" = all ] || Setting="KOLVANTA_THREADS=$Threads "
    printf '#!/bin/bash\ncd %q\n%sexec %q %q %q %q\n' "$Work" "$Setting" "$Bin" "$Input" \
        "$Work/$Name-out" "-S:$Separator" >"$Work/$Name.sh"
    chmod +x "$Work/$Name.sh"
}
# Peak resident memory in KiB and elapsed seconds of one run.
Measure() {
    sync
    /usr/bin/time -f '%M %e' -o "$Work/time.txt" "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
    cat "$Work/time.txt"
}
Median() {
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]
for x in r: print(x["command"], "%.3f" % x["median"], "%.3f" % min(x["times"]), "%.3f" % max(x["times"]))' "$1"
}

{
    echo
    echo "## A separator that can be a byte of a blank, and a pipe"
    echo
    echo "bench/separators.sh, the same binary, $(date -u '+%Y-%m-%d %H:%M UTC'), $Cpus cores."
    echo "The 100 MB ten-column file as it is (\`-S:;\`) and with every semicolon made byte A6"
    echo "(\`-S:\` and A6, the last byte of the horizontal ellipsis, so that the scan also looks"
    echo "at the blanks around every separator): hyperfine, one warm-up, $Runs runs, sync before"
    echo "each, the commands alternating in one run; median wall time (fastest to slowest run),"
    echo "peak memory from one more run under GNU time."
    echo
    echo "| Input | threads | \`;\` | A6 | A6 / \`;\` | memory \`;\` / A6 |"
    echo "|---|---:|---:|---:|---:|---:|"
} >>"$Results"

for Threads in 1 2 all; do
    Script semi-$Threads "$Threads" "$Scratch/ten100" ';'
    Script a6-$Threads "$Threads" "$Work/ten100a6" "$A6"
    hyperfine -N --warmup 1 --runs "$Runs" --prepare sync --export-json "$Work/hf-$Threads.json" \
        "$Work/semi-$Threads.sh" "$Work/a6-$Threads.sh" >/dev/null
    read -r _ SemiMedian SemiMin SemiMax < <(Median "$Work/hf-$Threads.json" | sed -n 1p)
    read -r _ A6Median A6Min A6Max < <(Median "$Work/hf-$Threads.json" | sed -n 2p)
    read -r SemiRss _ < <(Measure "$Work/semi-$Threads.sh")
    read -r A6Rss _ < <(Measure "$Work/a6-$Threads.sh")
    if ! cmp -s "$Work/semi-$Threads-out.txt" "$Work/a6-$Threads-out.txt"; then
        echo "separators.sh: the A6 table differs from the semicolon's" >&2
        exit 1
    fi
    printf '| ten100 | %s | %s s (%s to %s) | %s s (%s to %s) | %s | %s / %s MiB |\n' "$Threads" \
        "$SemiMedian" "$SemiMin" "$SemiMax" "$A6Median" "$A6Min" "$A6Max" \
        "$(python3 -c "print('%.2f' % ($A6Median / $SemiMedian))")" \
        "$((SemiRss / 1024))" "$((A6Rss / 1024))" >>"$Results"
    rm -f "$Work"/*-out.txt
done

if [ $Quick = 0 ]; then
    # Lines without a line end, where every separator stands inside a
    # no-break space: one of blanks only, and one whose value is one byte.
    python3 -c "import sys
for _ in range(500): sys.stdout.buffer.write(b'\xc2\xa0' * 1000000)" >"$Work/nbsp1g.csv"
    { printf 'x'; cat "$Work/nbsp1g.csv"; } >"$Work/xnbsp1g.csv"
    {
        echo
        echo "Hostile lines for byte A0 as the separator (\`-S:\` and A0, the last byte of the"
        echo "no-break space C2 A0), 1 GB without a line end, one run each under GNU time; the bound"
        echo "is the engine's, 64 MiB + 8 bytes per column and thread + the longest value:"
        echo
        echo "| Input | threads | time | peak memory | bound |"
        echo "|---|---:|---:|---:|---:|"
    } >>"$Results"
    for Name in nbsp1g xnbsp1g; do
        for Threads in 1 all; do
            Script "$Name-$Threads" "$Threads" "$Work/$Name" "$A0"
            read -r Rss Elapsed < <(Measure "$Work/$Name-$Threads.sh")
            Described="1 GB of no-break spaces"
            [ $Name = xnbsp1g ] && Described="x, then 1 GB of no-break spaces"
            printf '| %s | %s | %s s | %s MiB | %s MiB |\n' "$Described" "$Threads" "$Elapsed" \
                "$((Rss / 1024))" 64 >>"$Results"
            rm -f "$Work/$Name-$Threads-out.txt"
        done
        rm -f "$Work/$Name.csv"
    done

    # 1 GB through a named pipe against the same file read directly; the
    # copy goes into TMPDIR, which must be empty afterwards.
    if [ ! -f "$Scratch/ten1g.csv" ]; then
        python3 "$BenchDir/generate.py" "$Work/ten1g.csv" --shape ten --size 1G --seed 1
        Big=$Work/ten1g.csv
    else
        Big=$Scratch/ten1g.csv
    fi
    mkdir -p "$Work/tmp"
    Script file1g all "${Big%.csv}" ';'
    read -r FileRss FileElapsed < <(Measure "$Work/file1g.sh")
    rm -f "$Work/pipe1g.csv"
    mkfifo "$Work/pipe1g.csv"
    printf '#!/bin/bash\ncat %q >%q &\ncd %q\nTMPDIR=%q exec %q pipe1g %q/pipe1g-out %q\n' "$Big" \
        "$Work/pipe1g.csv" "$Work" "$Work/tmp" "$Bin" "$Work" '-S:;' >"$Work/pipe1g.sh"
    chmod +x "$Work/pipe1g.sh"
    read -r PipeRss PipeElapsed < <(Measure "$Work/pipe1g.sh")
    Same=no
    cmp -s "$Work/file1g-out.txt" "$Work/pipe1g-out.txt" && Same=yes
    Left=$(find "$Work/tmp" -mindepth 1 | wc -l)
    {
        echo
        echo "The 1 GB ten-column file, all threads, read directly and through a named pipe (the"
        echo "pipe's bytes copied into an unnamed file in TMPDIR first), one run each under GNU time:"
        echo
        echo "| Input | time | peak memory | same bytes | files left in TMPDIR |"
        echo "|---|---:|---:|---|---:|"
        printf '| file | %s s | %s MiB | | |\n' "$FileElapsed" "$((FileRss / 1024))"
        printf '| named pipe | %s s | %s MiB | %s | %s |\n' "$PipeElapsed" "$((PipeRss / 1024))" \
            "$Same" "$Left"
    } >>"$Results"
    rm -f "$Work/pipe1g.csv" "$Work"/*-out.txt "$Work/ten1g.csv"
fi
rm -f "$Work/ten100a6.csv"
