#!/usr/bin/env bash
# Times kolvanta against the tools a user would pick instead and against the
# read-all-and-write limit, on generated files, and writes bench/RESULTS.md.
#
#   bench/run.sh [--quick] [--runs N] [--large-runs N] [--dir DIR] [--files LIST]
#                [--no-build] [--bin PATH] [--results FILE]
#
#   --quick        leave out the 1 GB file
#   --runs N       timed runs per command after one warm-up (default 5)
#   --large-runs N timed runs on the 1 GB file (default 3)
#   --dir DIR      scratch folder for inputs and outputs (default /tmp/kolvanta-bench)
#   --files LIST   comma-separated subset of: small,ten100,ten1g,wide,narrow
#   --no-build     use the binary as it is
#   --bin PATH     kolvanta binary (default build-release/kolvanta, built here)
#   --results FILE where the report goes (default bench/RESULTS.md)
#
# Wall time: hyperfine, one warm-up, medians, every command writing its output
# to a file, sync before every run. Peak memory: GNU time (%M, maximum resident set) in one extra run
# of each command, which also produces the output that is checked.
set -euo pipefail

BenchDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
Root=$(dirname "$BenchDir")
Scratch=/tmp/kolvanta-bench
Runs=5
LargeRuns=3
Quick=0
Build=1
Bin=$Root/build-release/kolvanta
Results=$BenchDir/RESULTS.md
Files=small,ten100,ten1g,wide,narrow

while [ $# -gt 0 ]; do
    case $1 in
    --quick) Quick=1 ;;
    --runs) Runs=$2; shift ;;
    --large-runs) LargeRuns=$2; shift ;;
    --dir) Scratch=$2; shift ;;
    --files) Files=$2; shift ;;
    --no-build) Build=0 ;;
    --bin) Bin=$2; Build=0; shift ;;
    --results) Results=$2; shift ;;
    -h | --help) sed -n '2,20p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
if [ $Quick = 1 ]; then
    Files=$(echo ",$Files," | sed 's/,ten1g,/,/; s/^,//; s/,$//')
fi

mkdir -p "$Scratch/results"
Out=$Scratch/results
: >"$Out/notes.txt"
Note() { echo "$*" | tee -a "$Out/notes.txt"; }

# --- Tools ------------------------------------------------------------------
# Peers come from Debian packages; a missing one is installed when we may, or
# skipped with a note.
HavePeer() {
    case $1 in
    mlr) command -v mlr >/dev/null ;;
    column) command -v column >/dev/null && column --version 2>&1 | grep -q util-linux ;;
    csvlook) command -v csvlook >/dev/null ;;
    hyperfine) command -v hyperfine >/dev/null ;;
    gnutime) [ -x /usr/bin/time ] && /usr/bin/time --version 2>&1 | grep -q GNU ;;
    esac
}
PackageOf() {
    case $1 in
    mlr) echo miller ;; column) echo util-linux ;; csvlook) echo csvkit ;;
    hyperfine) echo hyperfine ;; gnutime) echo time ;;
    esac
}
for Tool in hyperfine gnutime mlr column csvlook; do
    if ! HavePeer $Tool && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "installing $(PackageOf $Tool) ..."
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(PackageOf $Tool)" \
            >>"$Out/apt.log" 2>&1 || true
    fi
done
for Tool in hyperfine gnutime; do
    if ! HavePeer $Tool; then
        echo "run.sh: $(PackageOf $Tool) is needed and could not be installed" >&2
        exit 1
    fi
done
Peers=()
for Tool in mlr column csvlook; do
    if HavePeer $Tool; then
        Peers+=("$Tool")
    else
        Note "skipped $Tool: package $(PackageOf $Tool) is not installed"
    fi
done

# --- Programs -----------------------------------------------------------------
if [ $Build = 1 ]; then
    echo "building kolvanta (Release) ..."
    cmake -S "$Root" -B "$Root/build-release" -DCMAKE_BUILD_TYPE=Release -DKOLVANTA_TESTS=OFF \
        >"$Out/build.log" 2>&1 &&
        cmake --build "$Root/build-release" -j8 >>"$Out/build.log" 2>&1 || {
        echo "run.sh: the Release build failed; see $Out/build.log" >&2
        tail -20 "$Out/build.log" >&2
        exit 1
    }
fi
[ -x "$Bin" ] || { echo "run.sh: no kolvanta binary at $Bin" >&2; exit 1; }
{
    echo "commit $(git -C "$Root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
    echo "uncommitted $(git -C "$Root" status --porcelain -- src CMakeLists.txt 2>/dev/null | wc -l)"
    echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$Out/build.txt"
cc -O2 -Wall -Wextra -o "$Scratch/limit" "$BenchDir/limit.c" -lm

# --- Inputs -------------------------------------------------------------------
# Each input is made again only when the generator or its arguments change.
GeneratorArgs() {
    case $1 in
    small) echo "--shape ten --size 2000000" ;;
    ten100) echo "--shape ten --size 100000000" ;;
    ten1g) echo "--shape ten --size 1000000000" ;;
    wide) echo "--shape wide --size 100000000" ;;
    narrow) echo "--shape narrow --lines 4000000" ;;
    esac
}
Describe() {
    case $1 in
    small) echo "ten columns, 2 MB (for csvlook)" ;;
    ten100) echo "ten columns, 100 MB" ;;
    ten1g) echo "ten columns, 1 GB" ;;
    wide) echo "400 columns, 100 MB" ;;
    narrow) echo "two columns, 4 million lines" ;;
    esac
}
MakeInput() {
    local Name=$1 Stamp
    Stamp="$(GeneratorArgs "$Name") $(sha1sum <"$BenchDir/generate.py" | cut -c1-12)"
    if [ ! -f "$Scratch/$Name.csv" ] || [ "$(cat "$Scratch/$Name.stamp" 2>/dev/null)" != "$Stamp" ]; then
        echo "generating $Name.csv ($(GeneratorArgs "$Name")) ..."
        # shellcheck disable=SC2046
        python3 "$BenchDir/generate.py" "$Scratch/$Name.csv" $(GeneratorArgs "$Name")
        echo "$Stamp" >"$Scratch/$Name.stamp"
    fi
}

# --- Commands -------------------------------------------------------------------
# The command line of TOOL on input NAME, as hyperfine runs it through sh.
CommandOf() {
    local Tool=$1 Name=$2 In=$Scratch/$2.csv Res=$Scratch/$2-$1
    case $Tool in
    kolvanta) printf '%q %q %q %q' "$Bin" "$Scratch/$Name" "$Name-kolvanta" '-S:;' ;;
    limit) printf '%q %q %q' "$Scratch/limit" "$In" "$Res.out" ;;
    cat) printf 'cat %q > %q' "$In" "$Res.out" ;;
    mlr) printf "mlr --icsv --ifs ';' --opprint cat %q > %q" "$In" "$Res.out" ;;
    column) printf "column -t -s ';' %q > %q" "$In" "$Res.out" ;;
    csvlook) printf "csvlook -d ';' %q > %q" "$In" "$Res.out" ;;
    esac
}
OutputOf() {
    case $1 in
    kolvanta) echo "$Scratch/$2-kolvanta.txt" ;;
    *) echo "$Scratch/$2-$1.out" ;;
    esac
}
ToolsFor() {
    local Name=$1 Tool List="kolvanta limit cat"
    for Tool in "${Peers[@]}"; do
        case $Name:$Tool in
        # Under 1 MB/s: only the small file.
        small:csvlook) List="$List csvlook" ;;
        *:csvlook) ;;
        # Miller's 23.6 times the input would not fit in this machine's memory
        # and column would take minutes a run: the 1 GB file is kolvanta's.
        ten1g:*) ;;
        *) List="$List $Tool" ;;
        esac
    done
    echo "$List"
}

# --- Measuring --------------------------------------------------------------------
Manifest=$Out/manifest.tsv
printf 'file\ttool\tinput_bytes\tmaxrss_kb\tstatus\toutput_bytes\tcommand\n' >"$Manifest"
: >"$Out/checks.txt"
IFS=, read -r -a FileList <<<"$Files"
for Name in "${FileList[@]}"; do
    MakeInput "$Name"
done
for Name in "${FileList[@]}"; do
    In=$Scratch/$Name.csv
    InBytes=$(stat -c %s "$In")
    echo "=== $Name: $(Describe "$Name"), $InBytes bytes"
    Names=()
    Commands=()
    for Tool in $(ToolsFor "$Name"); do
        Command=$(CommandOf "$Tool" "$Name")
        Status=0
        /usr/bin/time -f %M -o "$Out/$Name-$Tool.rss" sh -c "$Command" \
            >"$Out/$Name-$Tool.stdout" 2>"$Out/$Name-$Tool.stderr" || Status=$?
        Rss=$(tail -1 "$Out/$Name-$Tool.rss")
        OutBytes=$(stat -c %s "$(OutputOf "$Tool" "$Name")" 2>/dev/null || echo 0)
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$Name" "$Tool" "$InBytes" "$Rss" "$Status" \
            "$OutBytes" "$Command" >>"$Manifest"
        echo "  $Tool: peak $((Rss / 1024)) MiB, exit $Status, output $OutBytes bytes"
        if [ "$Status" != 0 ]; then
            Note "$Name: $Tool failed with exit status $Status and is left out: $(head -c 300 "$Out/$Name-$Tool.stderr")"
            continue
        fi
        Names+=(-n "$Tool")
        Commands+=("$Command")
    done

    # kolvanta's own report and its output file.
    Reported=$(sed -n 's/^Successful conversion of \([0-9]*\) records to text lines\.\r\{0,1\}$/\1/p' \
        "$Out/$Name-kolvanta.stdout")
    Lines=$(grep -c '' "$In")
    Full=
    [ "$Name" = small ] && Full=--full
    {
        echo "$Name: input $Lines lines, kolvanta reported ${Reported:-no} records"
        python3 "$BenchDir/check_output.py" "$In" "$(OutputOf kolvanta "$Name")" \
            --records "${Reported:-0}" $Full || true
    } | tee -a "$Out/checks.txt"

    Count=$Runs
    [ "$Name" = ten1g ] && Count=$LargeRuns
    # sync before every run writes out what the run before left dirty, so
    # that no run pays for another's output.
    hyperfine --warmup 1 --runs "$Count" --prepare sync --export-json "$Out/$Name.json" \
        "${Names[@]}" "${Commands[@]}" | tee "$Out/$Name.hyperfine.txt"
    # Outputs of the large files take disk space; the small one stays for a look.
    if [ "$Name" != small ]; then
        rm -f "$Scratch/$Name"-*.out "$Scratch/$Name"-kolvanta.txt
    fi
done

# --- Report -----------------------------------------------------------------------
python3 "$BenchDir/report.py" "$Out" "$Results" --runs "$Runs" --large-runs "$LargeRuns" \
    --kolvanta "$Bin"
echo "report written to $Results"
