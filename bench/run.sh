#!/usr/bin/env bash
# Times kolvanta with 1, 2, 4 and all threads against the tools a user would
# pick instead and against a two-pass copy at the same thread counts
# (bench/copy2.c, the yardstick of the goals), on generated files, with each
# block step (the chosen one, AVX2, portable); times the quoted-values and
# screen-width modes against the default mode, on the same files and on a
# quoted and a non-ASCII one; runs it on hostile inputs for time and memory;
# writes bench/RESULTS.md and draws bench/throughput.png (a quick run:
# DIR/RESULTS.md and DIR/throughput.png, leaving the committed ones alone).
#
#   bench/run.sh [--quick] [--runs N] [--large-runs N] [--peer-runs N] [--dir DIR]
#                [--files LIST] [--clean] [--no-build] [--bin PATH] [--results FILE]
#                [--keep-inputs] [--install]
#
#   --quick        leave out the 1 GB file and the hostile inputs of 1 GB and more;
#                  the report goes into DIR unless --results says otherwise
#   --runs N       timed runs per command after one warm-up (default 5)
#   --large-runs N timed runs on the 1 GB file (default 3)
#   --peer-runs N  timed runs of Miller, column and csvlook, no warm-up (default 3)
#   --dir DIR      scratch folder for inputs and outputs (default /tmp/kolvanta-bench)
#   --files LIST   comma-separated subset of: small,ten100,ten1g,wide,narrow,
#                  quoted100,utf8100 (timed) and seps,blank1g,text1g,value1g,
#                  blankvalue1g,sparse10g,empty5m (hostile)
#   --clean        build the release program from an empty build folder
#   --no-build     use the binary as it is
#   --bin PATH     kolvanta binary (default build/release/kolvanta, the release preset)
#   --results FILE where the report goes (default bench/RESULTS.md, with --quick
#                  DIR/RESULTS.md); the chart goes beside it
#   --keep-inputs  keep the 1 GB input for the next run (hostile inputs always go)
#   --install      install the missing Debian packages (scripts/install-deps.sh);
#                  without it the script names them and stops, or skips a peer
#
# Wall time: hyperfine, one warm-up, medians, every command writing its output
# to a file, sync before every run; the peers, at many seconds a run, are
# timed apart with fewer runs and no warm-up (the run under GNU time before
# them has read the input into the page cache). Peak memory: GNU time (%M,
# maximum resident set) in one extra run of each command, which also produces
# the output that is checked. Hostile inputs: one run each under GNU time
# (elapsed and %M), with 1 thread and with all. CPU time: hyperfine's user and
# system means, the copy's too. Modes: KOLVANTA_QUOTES=csv and
# KOLVANTA_WIDTH=display at 1 thread and the default count, in the same
# hyperfine run as the default mode (quoted100: the quotes only, utf8100: the
# widths only). Block steps: KOLVANTA_CPU=avx2 and =baseline beside the chosen
# one at 1, 2, 4 and the default threads. Each output is checked right after
# its GNU time run and then removed, and hyperfine removes them after each
# command, so that a large input needs room for a few outputs only.
set -euo pipefail

BenchDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
Root=$(dirname "$BenchDir")
Scratch=/tmp/kolvanta-bench
Runs=5
LargeRuns=3
PeerRuns=3
Quick=0
Build=1
Clean=0
KeepInputs=0
# The release preset's build folder and program.
ReleaseDir=$Root/build/release
Bin=$ReleaseDir/kolvanta
Results=
Install=0
Files=small,ten100,ten1g,wide,narrow,quoted100,utf8100,seps,blank1g,text1g,value1g,blankvalue1g,sparse10g,empty5m

while [ $# -gt 0 ]; do
    case $1 in
    --quick) Quick=1 ;;
    --runs) Runs=$2; shift ;;
    --large-runs) LargeRuns=$2; shift ;;
    --peer-runs) PeerRuns=$2; shift ;;
    --dir) Scratch=$2; shift ;;
    --files) Files=$2; shift ;;
    --clean) Clean=1 ;;
    --no-build) Build=0 ;;
    --bin) Bin=$2; Build=0; shift ;;
    --results) Results=$2; shift ;;
    --keep-inputs) KeepInputs=1 ;;
    --install) Install=1 ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/!p}' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
# Only a full run stands for the committed results; a quick one is a look.
if [ -z "$Results" ]; then
    if [ $Quick = 1 ]; then
        Results=$Scratch/RESULTS.md
    else
        Results=$BenchDir/RESULTS.md
    fi
fi
mkdir -p "$(dirname "$Results")"
Chart=$(dirname "$Results")/throughput.png
if [ $Quick = 1 ]; then
    Files=$(echo ",$Files," | sed 's/,ten1g,/,/; s/,blank1g,/,/; s/,text1g,/,/; s/,value1g,/,/;
        s/,blankvalue1g,/,/; s/,sparse10g,/,/')
    Files=$(echo "$Files" | sed 's/^,//; s/,$//')
fi
# The all-cores rows run with the variable unset, as a user runs the program.
unset KOLVANTA_THREADS
Cpus=$(nproc)

mkdir -p "$Scratch/results"
Out=$Scratch/results
rm -f "$Out"/*
: >"$Out/notes.txt"
Note() { echo "$*" | tee -a "$Out/notes.txt"; }

# --- Tools ------------------------------------------------------------------
# Peers and helpers come from Debian packages; a missing one is installed
# only under --install. Otherwise the script names what is missing: it stops
# for hyperfine and GNU time, and skips a peer or the chart with a note.
HavePeer() {
    case $1 in
    mlr) command -v mlr >/dev/null ;;
    column) command -v column >/dev/null && column --version 2>&1 | grep -q util-linux ;;
    csvlook) command -v csvlook >/dev/null ;;
    hyperfine) command -v hyperfine >/dev/null ;;
    gnutime) [ -x /usr/bin/time ] && /usr/bin/time --version 2>&1 | grep -q GNU ;;
    gnuplot) command -v gnuplot >/dev/null ;;
    esac
}
PackageOf() {
    case $1 in
    mlr) echo miller ;; column) echo util-linux ;; csvlook) echo csvkit ;;
    hyperfine) echo hyperfine ;; gnutime) echo time ;; gnuplot) echo gnuplot-nox ;;
    esac
}
Missing=()
for Tool in hyperfine gnutime gnuplot mlr column csvlook; do
    HavePeer $Tool || Missing+=("$(PackageOf $Tool)")
done
if [ ${#Missing[@]} -gt 0 ]; then
    if [ $Install = 1 ]; then
        echo "installing ${Missing[*]} ..."
        bash "$Root/scripts/install-deps.sh" "${Missing[@]}" >>"$Out/apt.log" 2>&1 || true
    else
        echo "run.sh: not installed: ${Missing[*]}; install them with" >&2
        echo "  bash scripts/install-deps.sh ${Missing[*]}" >&2
        echo "or run bench/run.sh --install" >&2
    fi
fi
for Tool in hyperfine gnutime; do
    if ! HavePeer $Tool; then
        echo "run.sh: package $(PackageOf $Tool) is needed" >&2
        exit 1
    fi
done
HavePeer gnuplot || Note "no chart: package gnuplot-nox is not installed"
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
    echo "building kolvanta (release preset) ..."
    [ $Clean = 1 ] && rm -rf "$ReleaseDir"
    # The presets are found in the source folder. Only the program is built:
    # the tests of the same folder are left as they are.
    (cd "$Root" && cmake --preset release && cmake --build --preset release --target kolvanta \
        -j "$Cpus") >"$Out/build.log" 2>&1 || {
        echo "run.sh: the Release build failed; see $Out/build.log" >&2
        tail -20 "$Out/build.log" >&2
        exit 1
    }
fi
[ -x "$Bin" ] || { echo "run.sh: no kolvanta binary at $Bin" >&2; exit 1; }
{
    echo "commit $(git -C "$Root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
    echo "uncommitted $(git -C "$Root" status --porcelain -- src CMakeLists.txt 2>/dev/null | wc -l)"
    echo "clean $([ $Build = 1 ] && [ $Clean = 1 ] && echo yes || echo no)"
    echo "cpus $Cpus"
    echo "date $(date '+%Y-%m-%d %H:%M %Z')"
    echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$Out/build.txt"
cc -O2 -Wall -Wextra -pthread -o "$Scratch/copy2" "$BenchDir/copy2.c"
# kolvanta's own thread count when KOLVANTA_THREADS is unset (for an input of
# a few MiB and more): the processors, at most its cap (the writing pass runs
# on fewer, WritingThreadCap). The default copy runs as many.
Cap=$(sed -n 's/.* ThreadCap = \([0-9]*\);.*/\1/p' "$Root/src/convert/ThreadCount.h")
DefaultThreads=$Cpus
[ -n "$Cap" ] && [ "$Cap" -lt "$Cpus" ] && DefaultThreads=$Cap
echo "default_threads $DefaultThreads" >>"$Out/build.txt"

# --- Inputs -------------------------------------------------------------------
# Timed inputs come from the generator and are made again only when it or its
# arguments change. Hostile inputs are made in seconds from the shell and
# removed after use.
IsHostile() {
    case $1 in
    seps | blank1g | text1g | value1g | blankvalue1g | sparse10g | empty5m) return 0 ;;
    *) return 1 ;;
    esac
}
GeneratorArgs() {
    case $1 in
    small) echo "--shape ten --size 2000000" ;;
    ten100) echo "--shape ten --size 100000000" ;;
    ten1g) echo "--shape ten --size 1000000000" ;;
    wide) echo "--shape wide --size 100000000" ;;
    narrow) echo "--shape narrow --lines 4000000" ;;
    quoted100) echo "--shape quoted --size 100000000" ;;
    utf8100) echo "--shape utf8 --size 100000000" ;;
    esac
}
Describe() {
    case $1 in
    small) echo "ten columns, 2 MB (for csvlook)" ;;
    ten100) echo "ten columns, 100 MB" ;;
    ten1g) echo "ten columns, 1 GB" ;;
    wide) echo "400 columns, 100 MB" ;;
    narrow) echo "two columns, 4 million lines" ;;
    quoted100) echo "ten columns, a tenth of the values quoted around the separator, 100 MB" ;;
    utf8100) echo "ten columns of non-ASCII text (Latin, Cyrillic, CJK, combining marks), 100 MB" ;;
    seps) echo "10 million separators on one line" ;;
    blank1g) echo "a 1 GB blank line without a line end" ;;
    text1g) echo "a 1 GB line of text" ;;
    value1g) echo "a 1 GB quoted value over a number" ;;
    blankvalue1g) echo "a 1 GB value of blanks between two visible bytes" ;;
    sparse10g) echo "a 10 GB sparse file" ;;
    empty5m) echo "5 million empty lines" ;;
    esac
}
# Writes NAME.csv and NAME.shape: the values of the widest line and the
# longest value, which the memory bound depends on.
MakeHostile() {
    local Name=$1 File=$Scratch/$1.csv
    rm -f "$File"
    case $Name in
    seps)
        { head -c 10000000 /dev/zero | tr '\0' ';'; printf '\n'; } >"$File"
        echo "10000000 0" ;;
    blank1g)
        head -c 1000000000 /dev/zero | tr '\0' ' ' >"$File"
        echo "0 0" ;;
    text1g)
        # Words and blanks, no separator: one value of 999999999 bytes.
        { yes 'lorem ipsum dolor sit amet consectetur adipiscing elit' | tr '\n' ' ' |
            head -c 999999996 || true; printf 'end\n'; } >"$File"
        echo "1 999999999" ;;
    value1g)
        # One word in quotes, which the value leaves out: 999999998 bytes,
        # counted before they are written, as the number below it makes the
        # column numeric and so aligned to the right.
        { printf '"'; yes abcdefghijklmnopqrstuvwxyz | tr -d '\n' | head -c 999999998 || true
            printf '"\n12\n'; } >"$File"
        echo "1 999999998" ;;
    blankvalue1g)
        # Blanks inside a value stay: one value of 1000000000 bytes.
        { printf 'x'; head -c 999999998 /dev/zero | tr '\0' ' '; printf 'y\n'; } >"$File"
        echo "1 1000000000" ;;
    sparse10g)
        truncate -s 10G "$File"
        echo "0 0" ;;
    empty5m)
        head -c 5000000 /dev/zero | tr '\0' '\n' >"$File"
        echo "0 0" ;;
    esac >"$Scratch/$Name.shape"
}
MakeInput() {
    local Name=$1 Stamp
    Stamp="$(GeneratorArgs "$Name") $(sha1sum <"$BenchDir/generate.py" | cut -c1-12)"
    if [ ! -f "$Scratch/$Name.csv" ] || [ "$(cat "$Scratch/$Name.stamp" 2>/dev/null)" != "$Stamp" ] ||
        [ ! -s "$Scratch/$Name.shape" ]; then
        echo "generating $Name.csv ($(GeneratorArgs "$Name")) ..."
        # shellcheck disable=SC2046
        python3 "$BenchDir/generate.py" "$Scratch/$Name.csv" $(GeneratorArgs "$Name")
        python3 "$BenchDir/shape.py" "$Scratch/$Name.csv" >"$Scratch/$Name.shape"
        echo "$Stamp" >"$Scratch/$Name.stamp"
    fi
}

# --- Commands -------------------------------------------------------------------
# The command line of TOOL on input NAME, as hyperfine runs it through sh.
# kolvanta[-VARIANT][-N] runs N threads (without -N its default count) with
# the variant's setting: base the portable block step, avx2 the AVX2 one,
# quotes quoted values kept whole, width widths in terminal columns.
# copy2-N runs N threads, copy2 as many as kolvanta. OutSize: the size of
# kolvanta's output, so that the copy writes as many bytes as kolvanta does
# (without it, one blank a line).
OutSize=
CommandOf() {
    local Tool=$1 Name=$2 In=$Scratch/$2.csv Res=$Scratch/$2-$1 Rest Setting=
    case $Tool in
    kolvanta | kolvanta-*)
        Rest=${Tool#kolvanta}
        case $Rest in
        -base*) Setting="KOLVANTA_CPU=baseline " ;;
        -avx2*) Setting="KOLVANTA_CPU=avx2 " ;;
        -quotes*) Setting="KOLVANTA_QUOTES=csv " ;;
        -width*) Setting="KOLVANTA_WIDTH=display " ;;
        esac
        [[ $Rest =~ -([0-9]+)$ ]] && Setting="${Setting}KOLVANTA_THREADS=${BASH_REMATCH[1]} "
        printf '%s%q %q %q %q' "$Setting" "$Bin" "$Scratch/$Name" "$Name-$Tool" '-S:;' ;;
    copy2 | copy2-[0-9]*)
        local Threads=$DefaultThreads Width="--pad 1"
        [ "$Tool" = copy2 ] || Threads=${Tool#copy2-}
        [ -n "$OutSize" ] && Width="--size $OutSize"
        printf '%q -t %s %s %q %q' "$Scratch/copy2" "$Threads" "$Width" "$In" "$Res.out" ;;
    cat) printf 'cat %q > %q' "$In" "$Res.out" ;;
    mlr) printf "mlr --icsv --ifs ';' --opprint cat %q > %q" "$In" "$Res.out" ;;
    column) printf "column -t -s ';' %q > %q" "$In" "$Res.out" ;;
    csvlook) printf "csvlook -d ';' %q > %q" "$In" "$Res.out" ;;
    esac
}
OutputOf() {
    case $1 in
    kolvanta*) echo "$Scratch/$2-$1.txt" ;;
    *) echo "$Scratch/$2-$1.out" ;;
    esac
}
# The tools of input NAME in the order they run: kolvanta first, so that the
# copies write as many bytes; a mode's default-threads run before its
# one-thread run, whose output is compared with it.
ToolsFor() {
    local Name=$1 Tool List
    case $Name in
    # The small file is for csvlook; the thread rows are for the big ones.
    small) List="kolvanta copy2 cat" ;;
    # The two mode inputs: each mode against the default mode only.
    quoted100) List="kolvanta kolvanta-1 kolvanta-quotes kolvanta-quotes-1 copy2-1 copy2 cat" ;;
    utf8100) List="kolvanta kolvanta-1 kolvanta-width kolvanta-width-1 copy2-1 copy2 cat" ;;
    *)
        List="kolvanta kolvanta-1 kolvanta-2 kolvanta-4 kolvanta-base-1 kolvanta-base-2"
        List="$List kolvanta-base-4 kolvanta-base kolvanta-avx2-1 kolvanta-avx2-2 kolvanta-avx2-4"
        List="$List kolvanta-avx2 kolvanta-quotes kolvanta-quotes-1 kolvanta-width kolvanta-width-1"
        List="$List copy2-1 copy2-2 copy2-4 copy2 cat"
        ;;
    esac
    for Tool in "${Peers[@]}"; do
        case $Name:$Tool in
        # Under 1 MB/s: only the small file.
        small:csvlook) List="$List csvlook" ;;
        *:csvlook) ;;
        # Miller's 23.6 times the input would not fit in this machine's memory
        # and column would take minutes a run: the 1 GB file is kolvanta's.
        # The mode inputs are measured against kolvanta's default mode only.
        ten1g:* | quoted100:* | utf8100:*) ;;
        *) List="$List $Tool" ;;
        esac
    done
    echo "$List"
}
ReportedRecords() {
    sed -n 's/^Successful conversion of \([0-9]*\) records to text lines\.\r\{0,1\}$/\1/p' "$1"
}

# --- Measuring --------------------------------------------------------------------
Manifest=$Out/manifest.tsv
printf 'file\ttool\tinput_bytes\tmaxrss_kb\telapsed_s\tthreads_seen\tstatus\toutput_bytes\tcommand\n' >"$Manifest"
: >"$Out/checks.txt"
IFS=, read -r -a FileList <<<"$Files"
for Name in "${FileList[@]}"; do
    IsHostile "$Name" || MakeInput "$Name"
    cp "$Scratch/$Name.shape" "$Out/$Name.shape" 2>/dev/null || true
done

# Most: the most threads that PID or a process below it ran at once.
CountThreads() {
    local Pid=$1 Key Value Child Children=()
    {
        while read -r Key Value; do
            if [ "$Key" = Threads: ]; then
                [ "$Value" -gt "$Most" ] && Most=$Value
                break
            fi
        done </proc/"$Pid"/status
        read -r -a Children </proc/"$Pid"/task/"$Pid"/children
    } 2>/dev/null || true
    for Child in "${Children[@]}"; do
        CountThreads "$Child"
    done
}

# One run of COMMAND under GNU time, its line in the manifest; sets Status.
# Its threads are counted every 10 ms while it runs: the memory bound of the
# row takes the most seen at once.
MeasureOnce() {
    local Name=$1 Tool=$2 Command=$3 InBytes=$4 Rss Elapsed OutBytes TimePid State
    Status=0
    Most=1
    sync
    /usr/bin/time -f '%M %e' -o "$Out/$Name-$Tool.rss" sh -c "$Command" \
        >"$Out/$Name-$Tool.stdout" 2>"$Out/$Name-$Tool.stderr" &
    TimePid=$!
    while read -r _ _ State _ 2>/dev/null </proc/$TimePid/stat && [ "$State" != Z ]; do
        CountThreads $TimePid
        sleep 0.01
    done
    wait $TimePid || Status=$?
    read -r Rss Elapsed < <(tail -1 "$Out/$Name-$Tool.rss")
    OutBytes=$(stat -c %s "$(OutputOf "$Tool" "$Name")" 2>/dev/null || echo 0)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$Name" "$Tool" "$InBytes" "$Rss" "$Elapsed" \
        "$Most" "$Status" "$OutBytes" "$Command" >>"$Manifest"
    echo "  $Tool: peak $((Rss / 1024)) MiB, $Elapsed s, $Most threads, exit $Status, output $OutBytes bytes"
    LastOutBytes=$OutBytes
}

# The checks of one run's output, right after its GNU time run: kolvanta's
# default mode against the shape its report gives (the small file also
# against the model), a mode's default-threads run likewise unless it is the
# default mode's output byte for byte, every other kolvanta run against the
# run of its mode with the default threads, the copy's size against
# kolvanta's. Left behind for the checks after it: the outputs of kolvanta's
# default-threads runs of each mode.
CheckRun() {
    local Name=$1 Tool=$2 In=$Scratch/$1.csv Output Reference Records Args=() Plain What
    Output=$(OutputOf "$Tool" "$Name")
    case $Tool in
    kolvanta | kolvanta-quotes | kolvanta-width)
        Records=$(ReportedRecords "$Out/$Name-$Tool.stdout")
        echo "$Tool: reported ${Records:-no} records"
        if [ "$Tool" != kolvanta ]; then
            if cmp -s "$(OutputOf kolvanta "$Name")" "$Output" &&
                [ "$(ReportedRecords "$Out/$Name-kolvanta.stdout")" = "$Records" ]; then
                echo "$Tool: output and record count the same as the default mode's"
                return
            fi
            # Without a double quote, or with ASCII only, the mode changes nothing.
            if [ "$Tool" = kolvanta-quotes ]; then
                What="double quotes"
                grep -q '"' "$In" && Plain=0 || Plain=1
            else
                What="non-ASCII text"
                LC_ALL=C grep -q '[^ -~]' "$In" && Plain=0 || Plain=1
            fi
            if [ $Plain = 1 ]; then
                echo "PROBLEM: $Tool: output or record count differs from the default mode's," \
                    "with no $What in the input"
            else
                echo "$Tool: output differs from the default mode's: the input holds $What"
            fi
        fi
        [ "$Name" = small ] && [ "$Tool" = kolvanta ] && Args+=(--full)
        [ "$Tool" = kolvanta-width ] && Args+=(--width display)
        python3 "$BenchDir/check_output.py" "$In" "$Output" --records "${Records:-0}" \
            "${Args[@]}" | sed "s/^/$Tool: /" || true
        ;;
    kolvanta-*)
        case $Tool in
        kolvanta-quotes-*) Reference=kolvanta-quotes ;;
        kolvanta-width-*) Reference=kolvanta-width ;;
        *) Reference=kolvanta ;;
        esac
        if cmp -s "$(OutputOf "$Reference" "$Name")" "$Output" && [ "$(ReportedRecords \
            "$Out/$Name-$Tool.stdout")" = "$(ReportedRecords "$Out/$Name-$Reference.stdout")" ]; then
            echo "$Tool: output and record count the same as $Reference's (default threads)"
        else
            echo "PROBLEM: $Tool: output or record count differs from $Reference's (default threads)"
        fi
        ;;
    copy2*)
        # The yardstick must write as many bytes as kolvanta.
        if [ "$(stat -c %s "$Output" 2>/dev/null)" = "$OutSize" ]; then
            echo "$Tool: output of $OutSize bytes, as many as kolvanta's"
        else
            echo "PROBLEM: $Tool: output size differs from kolvanta's"
        fi
        ;;
    esac
}

for Name in "${FileList[@]}"; do
    IsHostile "$Name" && continue
    In=$Scratch/$Name.csv
    InBytes=$(stat -c %s "$In")
    echo "=== $Name: $(Describe "$Name"), $InBytes bytes"
    echo "$Name: input $(grep -c '' "$In") lines" | tee -a "$Out/checks.txt"
    Names=()
    Commands=()
    PeerNames=()
    PeerCommands=()
    OutSize=
    for Tool in $(ToolsFor "$Name"); do
        Command=$(CommandOf "$Tool" "$Name")
        MeasureOnce "$Name" "$Tool" "$Command" "$InBytes"
        if [ "$Tool" = kolvanta ] && [ "$Status" = 0 ] && [ "$LastOutBytes" -gt 0 ]; then
            # kolvanta runs first: the copies then write as many bytes.
            OutSize=$LastOutBytes
        fi
        if [ "$Status" != 0 ]; then
            Note "$Name: $Tool failed with exit status $Status and is left out: $(head -c 300 "$Out/$Name-$Tool.stderr")"
            continue
        fi
        CheckRun "$Name" "$Tool" | sed 's/^/  /' | tee -a "$Out/checks.txt"
        # The outputs of the large files take disk space; the small one's stay for a look.
        case $Name:$Tool in
        small:* | *:kolvanta | *:kolvanta-quotes | *:kolvanta-width) ;;
        *) rm -f "$(OutputOf "$Tool" "$Name")" ;;
        esac
        case $Tool in
        mlr | column | csvlook)
            PeerNames+=(-n "$Tool")
            PeerCommands+=("$Command")
            ;;
        *)
            Names+=(-n "$Tool")
            Commands+=("$Command")
            ;;
        esac
    done

    Count=$Runs
    [ "$Name" = ten1g ] && Count=$LargeRuns
    # sync before every run writes out what the run before left dirty, so
    # that no run pays for another's output. Each command's output goes once
    # its runs are done (its warm-up writes it anew, the timed runs rewrite it).
    Cleanup=()
    Stem=$(printf '%q' "$Scratch/$Name")
    [ "$Name" = small ] || Cleanup=(--cleanup "rm -f $Stem-*.out $Stem-kolvanta*.txt")
    hyperfine --warmup 1 --runs "$Count" --prepare sync "${Cleanup[@]}" --export-json "$Out/$Name.json" \
        "${Names[@]}" "${Commands[@]}" | tee "$Out/$Name.hyperfine.txt"
    if [ ${#PeerCommands[@]} -gt 0 ]; then
        hyperfine --runs "$PeerRuns" --prepare sync "${Cleanup[@]}" --export-json "$Out/$Name-peers.json" \
            "${PeerNames[@]}" "${PeerCommands[@]}" | tee -a "$Out/$Name.hyperfine.txt"
    fi
    if [ "$Name" != small ]; then
        rm -f "$Scratch/$Name"-*.out "$Scratch/$Name"-kolvanta*.txt
    fi
done

# --- Hostile inputs ------------------------------------------------------------------
# One run with one thread and one with all. An address-space cap keeps a run
# that misses the memory bound by far from taking the machine's memory: it
# ends in "Out of memory" instead. Every bound of the issue fits well inside.
HostileCap=$((6 << 20)) # KiB
echo "$HostileCap" >"$Out/hostile-cap.txt"
for Name in "${FileList[@]}"; do
    IsHostile "$Name" || continue
    echo "=== $Name: $(Describe "$Name")"
    MakeHostile "$Name"
    cp "$Scratch/$Name.shape" "$Out/$Name.shape"
    InBytes=$(stat -c %s "$Scratch/$Name.csv")
    for Tool in kolvanta-1 kolvanta; do
        Command="ulimit -v $HostileCap; $(CommandOf "$Tool" "$Name")"
        MeasureOnce "$Name" "$Tool" "$Command" "$InBytes"
        rm -f "$(OutputOf "$Tool" "$Name")"
    done
    rm -f "$Scratch/$Name.csv"
done
# --- A separator that can be a byte of a blank, and a pipe ---------------------------
SeparatorArgs=(--runs "$Runs")
[ $Quick = 1 ] && SeparatorArgs+=(--quick)
: >"$Out/separators.md"
bash "$BenchDir/separators.sh" "$Bin" "$Scratch" "$Out/separators.md" "${SeparatorArgs[@]}"
[ $KeepInputs = 1 ] || rm -f "$Scratch/ten1g.csv" "$Scratch/ten1g.stamp"

# --- Report -----------------------------------------------------------------------
ChartArgs=()
HavePeer gnuplot && ChartArgs=(--chart-data "$Out/chart.tsv")
python3 "$BenchDir/report.py" "$Out" "$Results" --runs "$Runs" --large-runs "$LargeRuns" \
    --peer-runs "$PeerRuns" \
    --kolvanta "$Bin" "${ChartArgs[@]}"
cat "$Out/separators.md" >>"$Results"
echo "report written to $Results"
# gnuplot 5.4 crashes drawing bars for a single input: a chart needs two.
if HavePeer gnuplot && [ "$(wc -l <"$Out/chart.tsv")" -lt 3 ]; then
    echo "no chart: it needs two inputs or more"
elif HavePeer gnuplot; then
    Run="$(sed -n 's/^date \([^ ]*\).*/\1/p' "$Out/build.txt"), commit $(sed -n 's/^commit //p' "$Out/build.txt"), $Cpus cores"
    gnuplot -e "DataFile='$Out/chart.tsv'; ChartFile='$Chart'; Run='$Run'" "$BenchDir/chart.gp"
    echo "chart drawn into $Chart"
fi
